/*
 * Checks what the main panel's page reports about itself and turns it into typed values or a
 * failure text. Rail measurements become a small JSON log context. A collapse state arrives as an
 * object or a positional array, and both forms go through the same per-field reader, driven by one
 * key table whose order fixes every index. The first field that fails ends the read, so a caller
 * gets either a complete state or an error. The functions share only constant tables.
 */
#include "panel/surface/panel_diagnostics.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "lib/json_value_text.hpp"

namespace velmora::panel::surface {
namespace {

using Json = nlohmann::json;
using Read = std::expected<void, std::string>;

// The position of a key is its index in read_field and in the array form. Reordering, inserting or
// removing one means changing the switch, the flag list and the "18 elements" text as well.
constexpr std::array<std::string_view, 18> kKeys = {
    "mode",        "state",       "autoCollapse", "pinned", "collapsed", "sideDocked",
    "visible",     "documentFocused", "shouldStayExpanded", "interaction", "resizeEdge", "editing",
    "ui",          "activation",  "geometry",     "revealGuard", "sources", "surfaces"};

constexpr std::array<std::pair<std::string_view, DockMode>, 6> kModes = {{{"rail", DockMode::Rail},
                                                                          {"right-hidden", DockMode::RightHidden},
                                                                          {"top-hidden", DockMode::TopHidden},
                                                                          {"left-rail", DockMode::LeftRail},
                                                                          {"left-hidden", DockMode::LeftHidden},
                                                                          {"top-rail", DockMode::TopRail}}};
constexpr std::array<std::pair<std::string_view, DockState>, 3> kStates = {
    {{"free", DockState::Free}, {"docked-expanded", DockState::DockedExpanded},
     {"docked-collapsed", DockState::DockedCollapsed}}};

// A unit variant: its text, or a map holding only that key (with a null value).
template <class T, std::size_t N>
std::expected<T, std::string> read_variant(const Json& value, const std::array<std::pair<std::string_view, T>, N>& names) {
  // Stays null for the plain text form; for the map form it points at the value under the single
  // key, which must be null. So "rail" and {"rail": null} both give Rail, while {"rail": 1} is
  // refused.
  const Json* unit = nullptr;
  std::string name;
  if (value.is_string()) {
    name = value.get<std::string>();
  } else if (value.is_object()) {
    if (value.size() != 1) return std::unexpected(lib::invalid_value(value, "map with a single key"));
    name = value.begin().key();
    unit = &value.begin().value();
  } else {
    return std::unexpected(lib::invalid_type(value, "string or map"));
  }
  // The name is matched before the payload is looked at, so an unknown name with a bad payload is
  // reported as an unknown variant.
  for (const auto& [text, variant] : names) {
    if (text != name) continue;
    if (unit != nullptr && !unit->is_null()) return std::unexpected(lib::invalid_type(*unit, "unit variant"));
    return variant;
  }
  std::string expected;
  for (const auto& [text, ignored] : names) expected.append(expected.empty() ? "`" : ", `").append(text).append("`");
  return std::unexpected("unknown variant `" + lib::quoted_value(name) + "`, expected one of " + expected);
}

Read read_bool(const Json& value, bool& out) {
  if (!value.is_boolean()) return std::unexpected(lib::invalid_type(value, "a boolean"));
  out = value.get<bool>();
  return {};
}

// Accepts whole numbers from 0 to 65535: 65536 and -1 fail as an invalid value, while 1.0 is
// stored as a float and fails as an invalid type.
Read read_sources(const Json& value, std::uint16_t& out) {
  if (value.is_number_unsigned() || value.is_number_integer()) {
    // An unsigned number is compared as unsigned, because a huge one read as int64 could turn
    // negative. The cast below runs only once the range is known to fit.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= 0xFFFF
                                                 : value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= 0xFFFF;
    if (!fits) return std::unexpected(lib::invalid_value(value, "u16"));
    out = static_cast<std::uint16_t>(value.get<std::int64_t>());
    return {};
  }
  return std::unexpected(lib::invalid_type(value, "u16"));
}

// Appends to `out`, so it relies on the caller passing an empty list; items before a bad one stay
// in it.
Read read_surfaces(const Json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return std::unexpected(lib::invalid_type(value, "a sequence"));
  for (const auto& item : value) {
    if (!item.is_string()) return std::unexpected(lib::invalid_type(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return {};
}

Read read_field(std::size_t index, const Json& value, FrontendState& state) {
  // The boolean fields in key order, starting at key 2. Index 2 is flags[0], auto_collapse, and
  // index 15 is flags[13], reveal_guard.
  bool* const flags[] = {&state.auto_collapse, &state.pinned,     &state.collapsed,        &state.side_docked,
                         &state.visible,       &state.document_focused, &state.should_stay_expanded,
                         &state.interaction,   &state.resize_edge, &state.editing,         &state.ui,
                         &state.activation,    &state.geometry,   &state.reveal_guard};
  switch (index) {
    case 0: {
      auto mode = read_variant(value, kModes);
      if (!mode) return std::unexpected(mode.error());
      state.mode = *mode;
      return {};
    }
    case 1: {
      auto dock_state = read_variant(value, kStates);
      if (!dock_state) return std::unexpected(dock_state.error());
      state.state = *dock_state;
      return {};
    }
    case 16: return read_sources(value, state.sources);
    case 17: return read_surfaces(value, state.surfaces);
    // Reached with 2 to 15 only, since both callers loop over the key table; a larger index would
    // read past the flags.
    default: return read_bool(value, *flags[index - 2]);
  }
}

}  // namespace

std::expected<nlohmann::json, std::string> rail_geometry_context(const RailGeometry& g) {
  const auto bad = [] { return std::unexpected(std::string(kBadRailGeometryText)); };
  if (g.label != "main") return bad();
  // Runs before the sign check because a NaN compares false with `<= 0` and would slip through it.
  for (double value : {g.rail_left, g.rail_width, g.viewport_width, g.viewport_height, g.viewport_scale}) {
    if (!std::isfinite(value)) return bad();
  }
  for (double value : {g.rail_width, g.viewport_width, g.viewport_height, g.viewport_scale}) {
    if (value <= 0) return bad();
  }
  // The half point absorbs rounding in the page's measurements. With a viewport 480 wide and a
  // rail starting at 420, a width of 60.5 still fits and 61 overflows.
  const bool overflows = g.rail_left + g.rail_width > g.viewport_width + 0.5 || g.rail_left < -0.5;
  // The inner number lists become JSON arrays: width, height, scale for the viewport, and left,
  // width for the rail.
  return Json{{"viewport", {g.viewport_width, g.viewport_height, g.viewport_scale}},
              {"rail", {g.rail_left, g.rail_width}},
              {"railOverflowsViewport", overflows},
              {"native", Json::object()}};
}

std::expected<FrontendState, std::string> read_frontend_state(const nlohmann::json& value) {
  FrontendState state;
  if (value.is_array()) {
    // The length must match exactly before any element is read, which keeps value[i] within bounds
    // below.
    if (value.size() != kKeys.size()) {
      const std::string wanted =
          value.size() < kKeys.size() ? "struct FrontendState with 18 elements" : "fewer elements in array";
      return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected " + wanted);
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (auto read = read_field(i, value[i], state); !read) return std::unexpected(read.error());
    }
    return state;
  }
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "struct FrontendState"));
  // Looks up keys in table order, so the first missing or malformed one in that order is the one
  // reported. Keys outside the table are ignored.
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto found = value.find(kKeys[i]);
    if (found == value.end()) return std::unexpected("missing field `" + std::string(kKeys[i]) + "`");
    if (auto read = read_field(i, *found, state); !read) return std::unexpected(read.error());
  }
  return state;
}

std::string frontend_collapse_refusal(std::string_view label) {
  return std::string(label == "main" ? kCollapseDiagnosticsDisabledText : kOnlyMainCollapseStateText);
}

}  // namespace velmora::panel::surface
