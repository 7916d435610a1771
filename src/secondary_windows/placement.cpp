/*
 * Fits the target window to the display of the anchor and sets it beside the anchor, deciding in
 * whole pixels and going back to logical points for the calls to the shell.
 * `place_auxiliary_window` gathers the display, scales and sizes, and `plan_auxiliary_placement`
 * turns them into limits, an inner size and a first position. `auxiliary_position` runs twice: on
 * the planned outer size, and again on the outer size the shell reports after the resize.
 */
#include "secondary_windows/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/shell.hpp"

namespace velmora::secondary_windows {
namespace {

constexpr double kMaxExtent = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();

// Rounded half away from zero and held within 1 .. 2^32 − 1 (0 .. for frames).
std::uint32_t extent(double value, double low = 1) {
  // Rounding comes before both bounds, and the bounds before the cast, because converting a double
  // outside the range of uint32 is undefined. With the default `low`, 0.4 becomes 1, while a frame
  // of 0.4 with `low` 0 stays 0.
  const double rounded = std::round(value);
  if (!(rounded >= low)) return static_cast<std::uint32_t>(low);  // NaN included
  return static_cast<std::uint32_t>(std::min(rounded, kMaxExtent));
}

// Rounds like `extent` but keeps the sign: 100.5 gives 101 and −100.5 gives −101. NaN fails the
// comparison and ends at the int32 minimum, so the cast gets a value that fits.
std::int32_t coordinate(double value) {
  const double rounded = std::round(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::min(rounded, double(kMaxCoordinate)));
}

std::string outside_work_area_text(std::int64_t w, std::int64_t h, std::uint32_t area_w, std::uint32_t area_h) {
  return "窗口 " + std::to_string(w) + "×" + std::to_string(h) + " 超出屏幕可用区域 " + std::to_string(area_w) + "×" +
         std::to_string(area_h);
}

std::string placement_failure(std::string_view label, std::string_view reason) {
  return std::string(label).append("窗口定位失败：").append(reason);
}

// A rectangle of the shell's logical points in the pixels of a display of that scale.
PixelRect to_pixels(const platform::Rect& r, double scale) {
  return PixelRect{{coordinate(r.position.x * scale), coordinate(r.position.y * scale)},
                   {extent(r.size.width * scale, 0), extent(r.size.height * scale, 0)}};
}

// The display holding the anchor wins; the primary one stands in when the shell answers without an
// error but names no display. A failed query is returned as it is and does not lead to the
// fallback.
std::expected<platform::Monitor, std::string> anchor_display(const platform::Shell& shell, std::string_view anchor) {
  auto held = shell.window_monitor(anchor);
  if (!held) return std::unexpected(std::move(held.error()));
  if (*held) return **held;
  auto all = shell.monitors();
  if (!all) return std::unexpected(std::move(all.error()));
  auto primary = std::find_if(all->begin(), all->end(), [](const platform::Monitor& m) { return m.primary; });
  if (primary == all->end()) return std::unexpected(std::string(kNoWorkAreaText));
  return *primary;
}

platform::Point to_logical(PixelPoint p, double scale) { return platform::Point{p.x / scale, p.y / scale}; }

}  // namespace

std::expected<PixelPoint, std::string> auxiliary_position(const PixelRect& anchor, const PixelRect& work_area,
                                                          PixelSize outer, std::uint32_t gap) {
  const std::int64_t w = outer.width, h = outer.height;
  const std::int64_t area_w = work_area.size.width, area_h = work_area.size.height;
  // Besides giving the caller a text, this keeps the upper bounds of both clamps below from
  // falling under their lower bounds, which `std::clamp` requires.
  if (area_w == 0 || area_h == 0 || area_w < w || area_h < h) {
    return std::unexpected(outside_work_area_text(w, h, work_area.size.width, work_area.size.height));
  }
  const std::int64_t area_x = work_area.position.x, area_y = work_area.position.y;
  // Worked in 64 bits, since an int32 position plus a uint32 size can leave either type. Anchor x
  // 1000, outer width 500 and gap 16 give left 484, which is taken if the area starts at 0. With
  // anchor x 300 left is −216, so an anchor 400 wide sends the window to 300 + 400 + 16 = 716.
  const std::int64_t left = std::int64_t{anchor.position.x} - w - gap;
  std::int64_t x = left >= area_x ? left : std::int64_t{anchor.position.x} + anchor.size.width + gap;
  // The work area outranks the gap: in an area from 0 to 1200, x 716 for a window 500 wide is
  // pulled back to 700, and a stronger pull can make the window cover the anchor.
  x = std::clamp(x, area_x, area_x + area_w - w);
  const std::int64_t y = std::clamp(std::int64_t{anchor.position.y}, area_y, area_y + area_h - h);
  // Just the upper end needs a limit: the clamps keep x and y at or above the area's origin, which
  // is already an int32.
  return PixelPoint{static_cast<std::int32_t>(std::min(x, kMaxCoordinate)),
                    static_cast<std::int32_t>(std::min(y, kMaxCoordinate))};
}

// Example with display scale 2, target scale 1, work area 2000×1600 and the to-do editor's limits:
// inner 500×600 with outer 500×628 gives a frame of 0×56. The limits become 840 to 1440 wide and
// 1040 to 1544 high, the height being cut by the area less the frame. The new inner size is
// 1000×1200.
std::expected<PlacementPlan, std::string> plan_auxiliary_placement(const PlacementInput& input,
                                                                   const PlacementLimits& limits, std::uint32_t gap) {
  const double m = input.display_scale, s = input.target_scale;
  const double logical_w = input.target_inner.width / s, logical_h = input.target_inner.height / s;
  // The target scale has no test of its own: dividing by zero gives infinity or NaN, which the
  // size tests refuse. The display scale is tested directly because it is a divisor again when the
  // plan is returned.
  if (!std::isnormal(m) || m < 0 || !std::isfinite(logical_w) || !(logical_w > 0) || !std::isfinite(logical_h) ||
      logical_h == 0) {
    return std::unexpected(std::string(kInvalidScaleText));
  }
  // The frame is measured in the target's pixels and carried over to the display's by m / s. An
  // outer size smaller than the inner one counts as no frame.
  const std::uint32_t dx = extent(std::max(input.target_outer.width - input.target_inner.width, 0.0) * m / s, 0);
  const std::uint32_t dy = extent(std::max(input.target_outer.height - input.target_inner.height, 0.0) * m / s, 0);
  const PixelSize area = input.work_area.size;
  // Equality is refused too, so at least one pixel remains for the content and the unsigned
  // subtractions below cannot wrap.
  if (dx >= area.width || dy >= area.height) return std::unexpected(std::string(kFrameTooLargeText));
  const std::uint32_t avail_w = area.width - dx, avail_h = area.height - dy;

  // The available space outranks the minimum, and the maximum is raised to the minimum if it falls
  // below it, so the clamp gets an ordered range. With 800 pixels available and limits of 840 and
  // 1440, both become 800.
  const std::uint32_t min_w = std::min(avail_w, extent(limits.min_width * m));
  const std::uint32_t max_w = std::max(std::min(avail_w, extent(limits.max_width * m)), min_w);
  const std::uint32_t min_h = std::min(avail_h, extent(limits.min_height * m));
  const std::uint32_t max_h = std::max(std::min(avail_h, extent(limits.max_height * m)), min_h);

  const PixelSize inner{std::clamp(extent(logical_w * m), min_w, max_w), std::clamp(extent(logical_h * m), min_h, max_h)};
  // The inner size is at most the area less the frame, so adding the frame back neither wraps nor
  // exceeds the work area.
  const auto position =
      auxiliary_position(input.anchor, input.work_area, {inner.width + dx, inner.height + dy}, gap);
  if (!position) return std::unexpected(position.error());
  return PlacementPlan{{min_w / m, min_h / m}, {max_w / m, max_h / m}, inner, {dx, dy}, *position};
}

std::expected<void, std::string> place_auxiliary_window(platform::Shell& shell, std::string_view anchor,
                                                        std::string_view target, const PlacementLimits& limits,
                                                        std::uint32_t gap) {
  auto display = anchor_display(shell, anchor);
  if (!display) return std::unexpected(std::move(display.error()));
  const double m = display->scale_factor;
  const auto fail = [target](std::string_view reason) { return std::unexpected(placement_failure(target, reason)); };

  auto anchor_state = shell.window_state(anchor);
  if (!anchor_state) return fail(anchor_state.error());
  auto target_state = shell.window_state(target);
  if (!target_state) return fail(target_state.error());
  const double s = target_state->scale_factor;
  // Anchor and work area are placed in the display's pixels; the target's sizes in its own.
  const PixelRect work_area = to_pixels(display->work_area, m);
  const PixelRect anchor_rect =
      to_pixels(platform::Rect{anchor_state->outer_position, anchor_state->outer_size}, anchor_state->scale_factor);
  const PlacementInput input{work_area,
                             m,
                             anchor_rect,
                             s,
                             {target_state->inner_size.width * s, target_state->inner_size.height * s},
                             {target_state->outer_size.width * s, target_state->outer_size.height * s}};
  auto plan = plan_auxiliary_placement(input, limits, gap);
  if (!plan) return fail(plan.error());

  // The limits go first, so the resize below happens under the new ones and not under those of an
  // earlier placement. A failure from here on returns at once and leaves the steps already made.
  if (auto done = shell.set_min_size(target, plan->min_size); !done) return fail(done.error());
  if (auto done = shell.set_max_size(target, plan->max_size); !done) return fail(done.error());
  if (auto done = shell.set_window_position(target, to_logical(plan->position, m)); !done) return fail(done.error());
  const platform::Size inner{plan->inner.width / m, plan->inner.height / m};
  if (auto done = shell.set_window_size(target, inner); !done) return fail(done.error());

  // The shell may have held the size to something else: place by the outer size it reports now.
  auto placed = shell.window_state(target);
  if (!placed) return fail(placed.error());
  // The reported size is in logical points, so the display's scale brings it to the pixels of
  // `anchor_rect` and `work_area`. If 500 was planned at x 484 but the window came out 520 wide,
  // the second position is 464 and its right edge stays at 984.
  const PixelSize outer{extent(placed->outer_size.width * m, 0), extent(placed->outer_size.height * m, 0)};
  auto position = auxiliary_position(anchor_rect, work_area, outer, gap);
  if (!position) return fail(position.error());
  if (auto done = shell.set_window_position(target, to_logical(*position, m)); !done) return fail(done.error());
  return {};
}

}  // namespace velmora::secondary_windows
