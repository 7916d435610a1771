/*
 * Converts dock modes to and from text and numbers through one table, with Rail as the answer to
 * unknown input.
 */
#include "panel/dock_mode.hpp"

#include <array>
#include <utility>

namespace velmora::panel {
namespace {

// dock_mode_text uses the mode's number as the row index, so rows must follow the enumerators'
// values.
constexpr std::array<std::pair<DockMode, std::string_view>, 6> kNames{{
    {DockMode::Rail, "rail"},
    {DockMode::RightHidden, "right-hidden"},
    {DockMode::TopHidden, "top-hidden"},
    {DockMode::LeftRail, "left-rail"},
    {DockMode::LeftHidden, "left-hidden"},
    {DockMode::TopRail, "top-rail"},
}};

}  // namespace

DockMode parse_dock_mode(std::string_view text) {
  for (const auto& [mode, name] : kNames) {
    if (name == text) return mode;
  }
  return DockMode::Rail;
}

std::string_view dock_mode_text(DockMode mode) { return kNames[static_cast<std::size_t>(mode)].second; }

DockMode dock_mode_from_number(std::uint8_t number) {
  // With six rows, 5 is cast and 6 becomes Rail.
  return number < kNames.size() ? static_cast<DockMode>(number) : DockMode::Rail;
}

}  // namespace velmora::panel
