/*
 * Paints a preview scene of tab rows with cairo and Pango, either onto a given context or into a
 * PNG file. `paint_preview_scene` clears the target and draws the rows in order, so a later row
 * covers an earlier one where they overlap; `write_preview_png` runs the same painting on an image
 * surface. Positions come ready-made from the scene, and only the text's vertical placement is
 * worked out here.
 */
#include "platform/gtk/rail_preview_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

namespace velmora::platform::gtk {
namespace {

constexpr double kPadlockLineWidth = 0.9;

void set_colour(cairo_t* cr, const PreviewColour& c) { cairo_set_source_rgb(cr, c.red, c.green, c.blue); }

// The desktop's user-interface font family, the fallback of every label.
const std::string& system_font_family() {
  // Worked out once per process, so a later change of the desktop font is not followed. A setting
  // such as "Cantarell 11" yields just "Cantarell"; without settings or a family it is "Sans".
  static const std::string family = [] {
    gchar* name = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &name, nullptr);
    PangoFontDescription* desc = pango_font_description_from_string(name != nullptr ? name : "Sans");
    const char* found = pango_font_description_get_family(desc);
    std::string out = found != nullptr && *found != '\0' ? found : "Sans";
    pango_font_description_free(desc);
    g_free(name);
    return out;
  }();
  return family;
}

// A path along the tab's outline: straight edges, each corner a curve whose two control points sit
// on the corner itself.
void tab_outline(cairo_t* cr, const Rect& r, const std::array<double, 4>& c) {
  // The corner sizes in `c` run clockwise from the top left. A size of 0 collapses its curve to a
  // point and leaves a square corner.
  const double x = r.position.x, y = r.position.y, w = r.size.width, h = r.size.height;
  cairo_new_path(cr);
  cairo_move_to(cr, x + c[0], y);
  cairo_line_to(cr, x + w - c[1], y);
  cairo_curve_to(cr, x + w, y, x + w, y, x + w, y + c[1]);
  cairo_line_to(cr, x + w, y + h - c[2]);
  cairo_curve_to(cr, x + w, y + h, x + w, y + h, x + w - c[2], y + h);
  cairo_line_to(cr, x + c[3], y + h);
  cairo_curve_to(cr, x, y + h, x, y + h, x, y + h - c[3]);
  cairo_line_to(cr, x, y + c[0]);
  cairo_curve_to(cr, x, y, x, y, x + c[0], y);
  cairo_close_path(cr);
}

void draw_text(cairo_t* cr, const PreviewText& t) {
  // Written as negated comparisons so that a NaN size is turned away too.
  if (t.text.empty() || !(t.box.size.width > 0) || !(t.font_size > 0)) return;
  const std::string family =
      t.font_family.empty() ? system_font_family() : t.font_family + "," + system_font_family();
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  // Absolute size means device units rather than points, so the screen's DPI does not alter it: 12
  // becomes 12 * 1024 Pango units.
  pango_font_description_set_absolute_size(desc, t.font_size * PANGO_SCALE);
  pango_font_description_set_weight(desc, t.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);

  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_width(layout, static_cast<int>(t.box.size.width * PANGO_SCALE));
  // Takes effect only because a width is set above; a long label is cut with an ellipsis instead
  // of wrapping.
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  // Pango takes valid UTF-8 only; the page's text always is, but a stray byte must not cost the row.
  const gchar* end = nullptr;
  const bool valid = g_utf8_validate(t.text.data(), static_cast<gssize>(t.text.size()), &end);
  // For invalid text `end` marks the first bad byte, and only what precedes it is drawn.
  const int length = static_cast<int>(valid ? t.text.size() : end - t.text.data());
  pango_layout_set_text(layout, t.text.data(), length);

  PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout), desc, nullptr);
  // The height comes from the font, not from the drawn glyphs, so labels with and without
  // descenders share a baseline. In a box 20 high, a line of 14 starts 3 below the top.
  const double line_height =
      (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / double(PANGO_SCALE);
  pango_font_metrics_unref(metrics);

  set_colour(cr, t.colour);
  cairo_move_to(cr, t.box.position.x, t.box.position.y + (t.box.size.height - line_height) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  pango_font_description_free(desc);
}

void draw_padlock(cairo_t* cr, Point at, const PreviewColour& colour) {
  const double lx = at.x, ly = at.y;
  cairo_new_path(cr);
  // Body: 7 × 6 with corners of radius 1.
  const double bx = lx, by = ly + 4, bw = 7, bh = 6, r = 1;
  cairo_new_sub_path(cr);
  cairo_arc(cr, bx + bw - r, by + r, r, -M_PI / 2, 0);
  cairo_arc(cr, bx + bw - r, by + bh - r, r, 0, M_PI / 2);
  cairo_arc(cr, bx + r, by + bh - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, bx + r, by + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  // Shackle.
  cairo_move_to(cr, lx + 1.5, ly + 4);
  cairo_line_to(cr, lx + 1.5, ly + 2);
  // Both control points lie 3 above the curve's ends, which lifts its middle by three quarters of
  // that, to ly - 0.25. The shackle thus rises slightly above `at`.
  cairo_curve_to(cr, lx + 1.5, ly - 1, lx + 5.5, ly - 1, lx + 5.5, ly + 2);
  cairo_line_to(cr, lx + 5.5, ly + 4);
  set_colour(cr, colour);
  cairo_set_line_width(cr, kPadlockLineWidth);
  // Body and shackle form one path and are stroked together, leaving the padlock an unfilled
  // outline.
  cairo_stroke(cr);
}

// The width alone sets the circle's diameter; the height only serves to centre it.
void draw_badge(cairo_t* cr, const PreviewBadge& b) {
  const double size = b.oval.size.width;
  if (!(size > 0)) return;
  cairo_new_path(cr);
  cairo_arc(cr, b.oval.position.x + size / 2, b.oval.position.y + b.oval.size.height / 2, size / 2, 0, 2 * M_PI);
  set_colour(cr, b.fill);
  cairo_fill(cr);
  draw_text(cr, b.number);
}

void draw_row(cairo_t* cr, const PreviewRow& row) {
  cairo_save(cr);
  cairo_rectangle(cr, row.clip.position.x, row.clip.position.y, row.clip.size.width, row.clip.size.height);
  cairo_clip(cr);
  tab_outline(cr, row.shape, row.corners);
  set_colour(cr, row.fill);
  cairo_fill(cr);
  draw_text(cr, row.label);
  if (row.padlock) draw_padlock(cr, *row.padlock, row.label.colour);
  // Lifts the row's clip before the badge is drawn, so the badge may reach beyond the row.
  cairo_restore(cr);
  if (row.badge) draw_badge(cr, *row.badge);
}

}  // namespace

void paint_preview_scene(cairo_t* cr, const PreviewScene& scene, double dx, double dy) {
  cairo_save(cr);
  // With the default operator, painting a transparent colour would change nothing; SOURCE
  // overwrites the old pixels with it.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);

  cairo_save(cr);
  cairo_translate(cr, dx, dy);
  for (const auto& row : scene.rows) draw_row(cr, row);
  cairo_restore(cr);
}

Status write_preview_png(const PreviewScene& scene, const std::filesystem::path& path) {
  // Rounded up so that a fractional edge is not cut off: 180.2 gives 181 pixels. An empty frame
  // still gets one pixel.
  const int width = std::max(1, static_cast<int>(std::ceil(scene.frame.size.width)));
  const int height = std::max(1, static_cast<int>(std::ceil(scene.frame.size.height)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  paint_preview_scene(cr, scene);
  cairo_destroy(cr);
  auto partial = path;
  partial += ".partial";
  // Also returns an error the surface already carries, so a failed creation above surfaces here.
  const cairo_status_t written = cairo_surface_write_to_png(surface, partial.c_str());
  cairo_surface_destroy(surface);
  if (written != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string(cairo_status_to_string(written)));
  std::error_code error;
  // The picture is written beside its target and then renamed over it, so a reader of `path` does
  // not meet a half-written file.
  std::filesystem::rename(partial, path, error);
  if (error) return std::unexpected(error.message());
  return {};
}

}  // namespace velmora::platform::gtk
