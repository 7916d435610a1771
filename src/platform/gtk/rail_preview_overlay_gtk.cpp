/*
 * Keeps one popup window, built on the first show() and reused until close(), in step with the
 * latest scene. Each show() stores the scene and its sub-pixel offset in Impl, then moves, resizes
 * and raises the window. Painting happens later, when GTK emits "draw" and on_draw reads that
 * stored state. A timer can run a caller's check beside it, and closing the window by either route
 * also stops that timer.
 */
#include "platform/gtk/rail_preview_overlay_gtk.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <gtk/gtk.h>

#include "platform/gtk/rail_preview_drawing.hpp"

namespace velmora::platform::gtk {
namespace {

constexpr const char* kPngEnvironment = "VELMORA_RAIL_PREVIEW_PNG";
constexpr GdkModifierType kAnyButton = static_cast<GdkModifierType>(
    GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK);

std::optional<std::filesystem::path> png_target() {
  const char* path = std::getenv(kPngEnvironment);
  if (path == nullptr || *path == '\0') return std::nullopt;
  return std::filesystem::path(path);
}

}  // namespace

struct GtkRailPreviewOverlay::Impl {
  explicit Impl(const GtkShell& owner) : shell(owner) {}

  // Held by reference, so the shell must outlive the overlay.
  const GtkShell& shell;
  GtkWidget* window = nullptr;
  PreviewScene scene;
  // The frame's fraction below whole pixels: the window sits on whole pixels, the painting does not.
  double offset_x = 0;
  double offset_y = 0;
  guint check_source = 0;
  std::function<void()> check;
  // Read once when the overlay is built; later changes to the environment have no effect on it.
  std::optional<std::filesystem::path> png = png_target();

  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Uses the stored copy because GTK can ask for a repaint long after the caller's scene is
    // gone.
    paint_preview_scene(cr, self->scene, self->offset_x, self->offset_y);
    // TRUE ends the signal here, so GTK's default drawing does not run over the scene.
    return TRUE;
  }

  // Also runs when GTK destroys the window without close(). Forgetting the pointer makes shown()
  // false and lets the next show() build a new window.
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->window = nullptr;
    self->stop_checks();
  }

  static gboolean on_check(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto check = self->check;  // the check may close the overlay and drop its own function
    if (check) check();
    // Nothing may touch self after the check has run. If the check removed the timer, the source
    // is already destroyed and this return value does not revive it.
    return G_SOURCE_CONTINUE;
  }

  void stop_checks() {
    if (check_source != 0) g_source_remove(check_source);
    check_source = 0;
    check = nullptr;
  }

  void create() {
    window = gtk_window_new(GTK_WINDOW_POPUP);
    GdkScreen* screen = gtk_widget_get_screen(window);
    // The visual must be chosen before the window is realized. Without an RGBA visual the window
    // keeps its default one.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, rgba);
    gtk_widget_set_app_paintable(window, TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
    g_signal_connect(window, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    gtk_widget_realize(window);
    // An empty input shape: the pointer falls through to whatever lies below.
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(window, nothing);
    cairo_region_destroy(nothing);
  }
};

GtkRailPreviewOverlay::GtkRailPreviewOverlay(const GtkShell& shell) : impl_(std::make_unique<Impl>(shell)) {}

// The window's signals and the timer hold a raw pointer to Impl, so both must go before impl_ is
// freed.
GtkRailPreviewOverlay::~GtkRailPreviewOverlay() { close(); }

Status GtkRailPreviewOverlay::show(const PreviewScene& scene) {
  GtkWindow* main = impl_->shell.native_window("main");
  GdkWindow* main_surface = main != nullptr ? gtk_widget_get_window(GTK_WIDGET(main)) : nullptr;
  // Checked before anything changes, so a failed call leaves an overlay already on screen as it
  // was.
  if (main_surface == nullptr) return std::unexpected(std::string("原生窗口已关闭"));
  if (impl_->window == nullptr) impl_->create();
  GtkWindow* overlay = GTK_WINDOW(impl_->window);
  if (gtk_window_get_transient_for(overlay) != main) gtk_window_set_transient_for(overlay, main);

  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(main_surface, &origin_x, &origin_y);
  // Rounding down keeps the offset in [0, 1) for negative positions too: x = -3.25 gives left = -4
  // and offset 0.75.
  const double left = std::floor(scene.frame.position.x);
  const double top = std::floor(scene.frame.position.y);
  impl_->offset_x = scene.frame.position.x - left;
  impl_->offset_y = scene.frame.position.y - top;
  impl_->scene = scene;
  // The offset counts towards the size, or the last column would be cut off. With x = 10.6 and
  // width 30.5 the painting ends at 31.1, so the window is 32 wide, not 31. GTK needs at least 1,
  // even for an empty frame.
  const int width = std::max(1, static_cast<int>(std::ceil(scene.frame.size.width + impl_->offset_x)));
  const int height = std::max(1, static_cast<int>(std::ceil(scene.frame.size.height + impl_->offset_y)));
  gtk_window_move(overlay, origin_x + static_cast<int>(left), origin_y + static_cast<int>(top));
  gtk_window_resize(overlay, width, height);
  gtk_widget_show(impl_->window);
  gtk_widget_queue_draw(impl_->window);
  // One level above the main window: the window manager may have raised the main window since.
  gdk_window_raise(gtk_widget_get_window(impl_->window));

  if (impl_->png) {
    // A failed write is only reported on stderr; the overlay is already showing, so show() still
    // succeeds.
    if (auto written = write_preview_png(scene, *impl_->png); !written) {
      std::fprintf(stderr, "velmora: the preview could not be written as PNG: %s\n", written.error().c_str());
    }
  }
  return {};
}

void GtkRailPreviewOverlay::close() {
  impl_->stop_checks();
  if (impl_->window != nullptr) gtk_widget_destroy(impl_->window);  // on_destroy forgets it
  impl_->window = nullptr;
}

bool GtkRailPreviewOverlay::shown() const { return impl_->window != nullptr; }

void GtkRailPreviewOverlay::run_checks(std::chrono::milliseconds interval, std::function<void()> check) {
  // At most one timer runs at a time; a new check replaces the old one. No window is needed to
  // start it.
  impl_->stop_checks();
  impl_->check = std::move(check);
  impl_->check_source = g_timeout_add(static_cast<guint>(interval.count()), &Impl::on_check, impl_.get());
}

bool GtkRailPreviewOverlay::mouse_button_held() const {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  // Asks for the pointer's state at this moment instead of relying on events, which the overlay
  // does not receive because of its empty input shape.
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
  return (mask & kAnyButton) != 0;
}

}  // namespace velmora::platform::gtk
