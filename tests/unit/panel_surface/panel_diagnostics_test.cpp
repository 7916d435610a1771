// The rail geometry's checks and log context, and the page's collapse state as it is read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panel/surface/panel_diagnostics.hpp"

namespace velmora::panel::surface {
namespace {

using nlohmann::json;

constexpr double kInf = std::numeric_limits<double>::infinity();
// const rather than constexpr, since the standard does not declare std::nan constexpr.
const double kNaN = std::nan("");

// The rail may stick out by up to 0.5 on either side: −0.4 + 300.9 = 300.5 still fits a viewport
// of 300, while 300.6 does not. On the left, −0.4 passes and −0.6 overflows.
TEST(RailGeometry, OverflowsOnlyBeyondHalfAPointOnEitherSide) {
  struct Case {
    double left, width;
    bool overflows;
  } cases[] = {
      {-0.4, 300.9, false},  // left + width = viewport width + 0.5
      {-0.6, 100, true},     // starts before the viewport
      {0, 300.6, true},      // ends past the viewport
      {250, 50, false},
  };
  for (const auto& c : cases) {
    // The values are the label, the rail's left and width, then the viewport's width, height and
    // scale. An overflow is reported in the context, not returned as an error.
    auto context = rail_geometry_context({"main", c.left, c.width, 300, 800, 2});
    ASSERT_TRUE(context) << c.left;
    EXPECT_EQ((*context)["railOverflowsViewport"], c.overflows) << c.left << " + " << c.width;
  }
  // Compares the whole object, so an added or renamed key fails here. The viewport is listed as
  // width, height, scale and the rail as left, width.
  EXPECT_EQ(*rail_geometry_context({"main", -0.4, 62, 300, 800, 2}),
            json({{"viewport", {300.0, 800.0, 2.0}},
                  {"rail", {-0.4, 62.0}},
                  {"railOverflowsViewport", false},
                  {"native", json::object()}}));
}

TEST(RailGeometry, RefusesOtherWindowsAndNumbersThatMeasureNothing) {
  const RailGeometry good{"main", 0, 62, 300, 800, 1};
  // Changes one field on a copy of the good geometry, so each refusal has a single cause.
  auto with = [good](auto change) {
    RailGeometry g = good;
    change(g);
    return g;
  };
  // The scale and the sizes must be greater than zero, while the rail's left need only be finite.
  const RailGeometry bad[] = {
      with([](RailGeometry& g) { g.label = "calendar"; }),
      with([](RailGeometry& g) { g.viewport_scale = 0; }),
      with([&](RailGeometry& g) { g.viewport_scale = kNaN; }),
      with([&](RailGeometry& g) { g.rail_left = kInf; }),
      with([](RailGeometry& g) { g.rail_width = 0; }),
      with([](RailGeometry& g) { g.viewport_width = -1; }),
      with([](RailGeometry& g) { g.viewport_height = 0; }),
  };
  for (const auto& g : bad) EXPECT_EQ(rail_geometry_context(g).error(), "无效的页签尺寸") << g.label;
  // A left of −40 is a valid measurement of a rail outside the viewport, so it is accepted rather
  // than refused.
  EXPECT_TRUE(rail_geometry_context(with([](RailGeometry& g) { g.rail_left = -40; })));
}

// Holds all 18 fields the reader requires. The other tests change or remove one key at a time, so
// their errors come from that key alone.
json well_formed_state() {
  return json{{"mode", "left-rail"},   {"state", "docked-collapsed"},
              {"autoCollapse", true},  {"pinned", false},
              {"collapsed", true},     {"sideDocked", true},
              {"visible", true},       {"documentFocused", false},
              {"shouldStayExpanded", false}, {"interaction", false},
              {"resizeEdge", false},   {"editing", false},
              {"ui", false},           {"activation", false},
              {"geometry", true},      {"revealGuard", false},
              {"sources", 3},          {"surfaces", {"main", "editor"}}};
}

TEST(FrontendState, ReadsTheObjectAndTheArrayForm) {
  auto from_object = read_frontend_state(well_formed_state());
  ASSERT_TRUE(from_object) << from_object.error();
  EXPECT_EQ(from_object->mode, DockMode::LeftRail);
  EXPECT_EQ(from_object->state, DockState::DockedCollapsed);
  EXPECT_TRUE(from_object->geometry);
  EXPECT_FALSE(from_object->reveal_guard);
  EXPECT_EQ(from_object->sources, 3);
  EXPECT_EQ(from_object->surfaces, (std::vector<std::string>{"main", "editor"}));

  const json object = well_formed_state();
  // The array form is read by position, so the keys are listed in the reader's order. Iterating
  // over the object would not do: nlohmann::json keeps its keys sorted by name.
  json array = json::array();
  for (const char* key : {"mode", "state", "autoCollapse", "pinned", "collapsed", "sideDocked", "visible",
                          "documentFocused", "shouldStayExpanded", "interaction", "resizeEdge", "editing", "ui",
                          "activation", "geometry", "revealGuard", "sources", "surfaces"}) {
    array.push_back(object.at(key));
  }
  array[0] = json{{"top-hidden", nullptr}};  // a variant may come as a map with its single key
  auto from_array = read_frontend_state(array);
  ASSERT_TRUE(from_array) << from_array.error();
  EXPECT_EQ(from_array->mode, DockMode::TopHidden);
  EXPECT_TRUE(from_array->auto_collapse);
  // geometry is true between two false neighbours, activation and revealGuard, so reading one
  // place off would fail here.
  EXPECT_TRUE(from_array->geometry);
}

TEST(FrontendState, MalformedStatesFailWithTheReadersText) {
  auto with = [](const char* key, json value) {
    json state = well_formed_state();
    state[key] = std::move(value);
    return state;
  };
  json missing = well_formed_state();
  missing.erase("surfaces");
  // Values are not coerced: 1 is no boolean, and a lone string is no sequence. 65536 is one more
  // than 16 bits can hold. The one-element array gets past its valid mode and fails for want of a
  // second element, hence "invalid length 1".
  const std::pair<json, std::string> cases[] = {
      {with("mode", "bottom"),
       "unknown variant `bottom`, expected one of `rail`, `right-hidden`, `top-hidden`, `left-rail`, "
       "`left-hidden`, `top-rail`"},
      {with("mode", true), "invalid type: boolean `true`, expected string or map"},
      {with("state", json{{"free", nullptr}, {"docked-expanded", nullptr}}),
       "invalid value: map, expected map with a single key"},
      {with("state", "docked"), "unknown variant `docked`, expected one of `free`, `docked-expanded`, `docked-collapsed`"},
      {with("pinned", 1), "invalid type: integer `1`, expected a boolean"},
      {with("sources", 65536), "invalid value: integer `65536`, expected u16"},
      {with("sources", -1), "invalid value: integer `-1`, expected u16"},
      {with("surfaces", "main"), "invalid type: string \"main\", expected a sequence"},
      {missing, "missing field `surfaces`"},
      {json::array({"rail"}), "invalid length 1, expected struct FrontendState with 18 elements"},
      {json("rail"), "invalid type: string \"rail\", expected struct FrontendState"},
  };
  for (const auto& [state, text] : cases) EXPECT_EQ(read_frontend_state(state).error(), text) << state.dump();
}

// Both labels are refused: "main" with the code for disabled diagnostics, another window with the
// message that only the main panel's state is accepted.
TEST(FrontendState, IsNeverRecorded) {
  EXPECT_EQ(frontend_collapse_refusal("main"), "COLLAPSE_DIAGNOSTICS_DISABLED");
  EXPECT_EQ(frontend_collapse_refusal("calendar"), "只接受主面板的收起状态");
}

}  // namespace
}  // namespace velmora::panel::surface
