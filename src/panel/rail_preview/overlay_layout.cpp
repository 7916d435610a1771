/*
 * Turns a preview record into a scene ready to paint. overlay_scene first finds the frame that
 * encloses the rows' clip spans with their margin, then passes its origin to lay_out_row, which
 * places shape, label, padlock and badge relative to it. overlay_scene_from_text puts parsing and
 * reading in front of this, and a failure at any stage yields nullopt.
 */
#include "panel/rail_preview/overlay_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::panel::rail_preview {
namespace {

using platform::Point;
using platform::PreviewBadge;
using platform::PreviewRow;
using platform::PreviewText;
using platform::Rect;

constexpr double kPadlockSpace = 10;
constexpr double kPadlockInset = 8;
constexpr double kPadlockHeight = 10;
constexpr double kBoldWeight = 600;

double corner_radius(double radius, double limit) {
  if (!(radius > 0)) return 0;  // also NaN
  return std::min(radius, limit);
}

PreviewRow lay_out_row(const RailWidthPreviewRow& row, double width, double shift, double badge_shift, Point origin) {
  // The anchor is the edge that stays put: the row's left edge when it grows right, where shift is
  // 0, and its right edge otherwise, where shift is the width.
  const double x = row.anchor - shift - origin.x;
  const double y = row.top - origin.y;
  const double h = row.height;
  PreviewRow out;
  out.shape = Rect{{x, y}, {width, h}};
  // A clip whose bottom lies above its top gets height 0 rather than a negative one.
  out.clip = Rect{{x, row.clip_top - origin.y}, {width, std::max(0.0, row.clip_bottom - row.clip_top)}};
  // Half the shorter side is the largest radius at which two corners still fit: a 120 by 30 row
  // allows 15.
  const double radius_limit = std::min(width, h) / 2;
  for (std::size_t i = 0; i < 4; ++i) out.corners[i] = corner_radius(row.corners[i], radius_limit);
  out.fill = unpack_colour(row.background);

  // Padding comes off both sides and a locked row also gives up the padlock's space: width 120
  // with padding 8 leaves 94, and too narrow a row leaves 0.
  const double text_width = std::max(0.0, width - 2 * row.padding - (row.locked ? kPadlockSpace : 0));
  out.label = PreviewText{.text = row.add ? "+" : row.label,
                          .font_family = row.font_family,
                          .font_size = row.font_size,
                          .bold = row.font_weight >= kBoldWeight,
                          .colour = unpack_colour(row.foreground),
                          .box = Rect{{x + row.padding, y}, {text_width, h}}};
  if (row.locked) out.padlock = Point{x + width - row.padding - kPadlockInset, y + (h - kPadlockHeight) / 2};

  if (row.badge) {
    const auto& b = *row.badge;
    // The offset counts from the edge that moves with the width: the right edge when rows grow
    // right, the left edge otherwise.
    const Rect oval{{x + badge_shift + b.edge_offset, b.top - origin.y}, {b.size, b.size}};
    out.badge = PreviewBadge{.oval = oval,
                             .fill = unpack_colour(b.background),
                             .number = PreviewText{.text = badge_number(b.count),
                                                   .font_family = {},
                                                   .font_size = b.font_size,
                                                   .bold = true,
                                                   .colour = unpack_colour(b.foreground),
                                                   .box = oval}};
  }
  return out;
}

}  // namespace

platform::PreviewColour unpack_colour(std::uint32_t packed) {
  return {(packed & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, ((packed >> 16) & 0xFF) / 255.0};
}

std::string badge_number(std::uint32_t count) { return count < 100 ? std::to_string(count) : "99"; }

std::optional<platform::PreviewScene> overlay_scene(const RailWidthPreview& preview) {
  if (preview.rows.empty()) return std::nullopt;
  const double width = preview.width;
  const double shift = preview.grows_right ? 0 : width;
  const double badge_shift = preview.grows_right ? width : 0;

  // Starting from opposite infinities lets the first row set all four limits without a special
  // case.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double min_x = kInf, max_x = -kInf, min_y = kInf, max_y = -kInf;
  for (const auto& row : preview.rows) {
    const double left = row.anchor - shift;
    min_x = std::min(min_x, left - kOverlayMargin);
    max_x = std::max(max_x, left + width + kOverlayMargin);
    // The vertical extent comes from the clip spans, not from the rows' own top and height, as
    // nothing outside the clip needs room.
    min_y = std::min(min_y, row.clip_top - kOverlayMargin);
    max_y = std::max(max_y, row.clip_bottom + kOverlayMargin);
  }
  const double frame_width = max_x - min_x;
  const double frame_height = max_y - min_y;
  // The accepted case is spelled out and negated so that a NaN extent, which fails each
  // comparison, is refused too. The margins count: a clip span of 30 gives a height of 102.
  if (!(frame_width <= kMaxOverlayExtent && frame_height > 0 && frame_height <= kMaxOverlayExtent)) {
    return std::nullopt;
  }

  platform::PreviewScene scene;
  scene.frame = Rect{{min_x, min_y}, {frame_width, frame_height}};
  scene.rows.reserve(preview.rows.size());
  for (const auto& row : preview.rows) {
    scene.rows.push_back(lay_out_row(row, width, shift, badge_shift, scene.frame.position));
  }
  return scene;
}

std::optional<platform::PreviewScene> overlay_scene_from_text(std::string_view text) {
  // The false argument turns exceptions off, so malformed text comes back as a discarded value
  // instead of a throw.
  auto json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  auto preview = read_rail_width_preview(json);
  if (!preview) return std::nullopt;
  return overlay_scene(*preview);
}

}  // namespace velmora::panel::rail_preview
