// `DockMode`: where the main panel docks and how it folds away. Rail modes shrink the panel to a
// strip of tabs; hidden modes order it out until the pointer touches the screen edge.
//
// Pure values; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::panel {

// The numbers are the stored form in the window policy.
enum class DockMode : std::uint8_t {
  Rail = 0,
  RightHidden = 1,
  TopHidden = 2,
  LeftRail = 3,
  LeftHidden = 4,
  TopRail = 5,
};

// "rail", "right-hidden", ...; any other text is `Rail`.
DockMode parse_dock_mode(std::string_view text);
std::string_view dock_mode_text(DockMode mode);
// A stored number outside 0..5 is `Rail`.
DockMode dock_mode_from_number(std::uint8_t number);

constexpr bool is_rail_mode(DockMode mode) {
  return mode == DockMode::Rail || mode == DockMode::LeftRail || mode == DockMode::TopRail;
}
constexpr bool is_hidden_mode(DockMode mode) {
  return mode == DockMode::RightHidden || mode == DockMode::TopHidden || mode == DockMode::LeftHidden;
}
// The panel docks at the left edge of its screen.
constexpr bool is_left_mode(DockMode mode) { return mode == DockMode::LeftRail || mode == DockMode::LeftHidden; }

}  // namespace velmora::panel
