// Sizing and placing an auxiliary window (the to-do editor, the export window) beside the main
// panel, inside the work area of the panel's display.
//
// `plan_auxiliary_placement` and `auxiliary_position` are pure rules over physical pixels of the
// display; `place_auxiliary_window` reads the windows and the display from the shell, applies the
// plan and positions the window once more with the outer size the shell reports afterwards. It
// neither shows nor focuses the target. Constraints and sizes applied before a later step fails
// stay applied; nothing is retried or logged.
//
// Threading: any thread; the shell carries out each query and change on its main thread.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/geometry.hpp"

namespace velmora::platform {
class Shell;
}

namespace velmora::secondary_windows {

// Size limits of the placed window, in logical points.
struct PlacementLimits {
  double min_width = 0;
  double min_height = 0;
  double max_width = 0;
  double max_height = 0;
};

inline constexpr PlacementLimits kTodoEditorLimits{420, 520, 720, 860};
inline constexpr std::uint32_t kTodoEditorGap = 0;
inline constexpr PlacementLimits kExportLimits{440, 520, 1120, 900};
inline constexpr std::uint32_t kExportGap = 16;

inline constexpr std::string_view kNoWorkAreaText = "无法获取目标显示器的可用区域";
inline constexpr std::string_view kInvalidScaleText = "窗口尺寸或显示器缩放比例无效";
inline constexpr std::string_view kFrameTooLargeText = "屏幕可用区域不足以容纳窗口边框";

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  PixelPoint position;
  PixelSize size;
  bool operator==(const PixelRect&) const = default;
};

// What the routine reads before it decides. Work area and anchor in the display's pixels; the
// target's sizes in its own pixels (scale `target_scale`).
struct PlacementInput {
  PixelRect work_area;
  double display_scale = 1;
  PixelRect anchor;  // the panel's outer frame
  double target_scale = 1;
  platform::Size target_inner;
  platform::Size target_outer;
};

struct PlacementPlan {
  platform::Size min_size;  // logical constraints set on the target
  platform::Size max_size;
  PixelSize inner;          // the new inner size, display pixels
  PixelSize frame;          // outer minus inner, display pixels
  PixelPoint position;      // of the outer frame
  bool operator==(const PlacementPlan&) const = default;
};

// Where a window of outer size `outer` goes: to the left of the anchor, `gap` away, when that fits
// the work area, else to its right; top-aligned with the anchor; held inside the work area. Fails
// with "窗口 <w>×<h> 超出屏幕可用区域 <W>×<H>" when the window is larger than the work area.
std::expected<PixelPoint, std::string> auxiliary_position(const PixelRect& anchor, const PixelRect& work_area,
                                                          PixelSize outer, std::uint32_t gap);

// The constraints, the size (the current one held within the limits and the work area) and the
// first position. Failure texts come without the label prefix.
std::expected<PlacementPlan, std::string> plan_auxiliary_placement(const PlacementInput& input,
                                                                   const PlacementLimits& limits, std::uint32_t gap);

// Sizes and places window `target` beside window `anchor`. Failures after the display lookup are
// returned as "<target>窗口定位失败：<reason>".
std::expected<void, std::string> place_auxiliary_window(platform::Shell& shell, std::string_view anchor,
                                                        std::string_view target, const PlacementLimits& limits,
                                                        std::uint32_t gap);

}  // namespace velmora::secondary_windows
