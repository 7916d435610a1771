// The process-wide docking values the page configures: the UI scale percent and the side-rail
// width, with the clamps applied when they are stored, and the rail widths derived from them.
//
// Thread-safe: both values are atomics, written by the policy command and read by the docking
// thread and the commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace velmora::panel {

inline constexpr std::int32_t kMinSideRailWidth = 48;
inline constexpr std::int32_t kMaxSideRailWidth = 144;

// Clamped to 100..200 and rounded half away from zero; nullopt for a non-finite value (the stored
// percent stays as it was).
std::optional<std::int32_t> clamp_ui_scale_percent(double percent);
// 0 stays 0 (not set); any other width is clamped to 48..144.
std::int32_t clamp_side_rail_width(std::int64_t width);

struct DockingScale {
  std::atomic<std::int32_t> ui_scale_percent{100};
  std::atomic<std::int32_t> side_rail_width{0};  // 0: not set

  double ui_scale() const { return ui_scale_percent.load() / 100.0; }
  // The side-rail width for the panel geometry: nullopt while it is not set.
  std::optional<double> side_rail() const {
    const auto width = side_rail_width.load();
    return width == 0 ? std::nullopt : std::optional<double>(width);
  }
};

// Width of the collapsed side rail: 6 × scale plus the side-rail width when one is set, else
// 62 × scale. A width of 0 is "not set", never a rail of 6 × scale.
double collapsed_rail_width(double scale, std::optional<double> side_rail_width);

}  // namespace velmora::panel
