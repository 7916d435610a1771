/*
 * Turns logical window and monitor geometry into JSON in whole physical pixels, and finds the
 * monitor or scale factor that belongs to a point. Rounding happens last, in one shared helper, so
 * monitor frames are compared unrounded. The lookups scan the caller's list in order and keep no
 * state between calls. Edge names are matched against one table, which also supplies the error
 * text.
 */
#include "bridge/shell_ops/screen_json.hpp"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "commands/arguments.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using commands::Json;

// Whole physical pixels. Values beyond what a screen could hold saturate instead of overflowing.
long long pixels(double logical, double scale) {
  // Rounds the product, not the logical value: 100.5 at scale 1.5 is 150.75 and gives 151. Halves
  // go away from zero.
  const double value = std::round(logical * scale);
  constexpr double kLimit = 1e15;
  // Written as a negated comparison so that NaN, which fails it, returns here too. Converting NaN
  // or an out-of-range double to an integer is undefined behaviour, so both limits must be tested
  // before the last cast.
  if (!(value > -kLimit)) return static_cast<long long>(-kLimit);
  if (!(value < kLimit)) return static_cast<long long>(kLimit);
  return static_cast<long long>(value);
}

// The right and bottom edges are excluded: a frame from 0 with width 1920 holds 1919.5 but not
// 1920, so neighbours sharing an edge don't both claim it.
bool holds(const platform::Rect& r, platform::Point p) {
  return p.x >= r.position.x && p.y >= r.position.y && p.x < r.position.x + r.size.width &&
         p.y < r.position.y + r.size.height;
}

platform::Rect scaled(const platform::Rect& r, double scale) {
  return platform::Rect{{r.position.x * scale, r.position.y * scale}, {r.size.width * scale, r.size.height * scale}};
}

constexpr std::array<std::pair<std::string_view, platform::ResizeEdge>, 8> kEdges = {{
    {"North", platform::ResizeEdge::North},
    {"South", platform::ResizeEdge::South},
    {"East", platform::ResizeEdge::East},
    {"West", platform::ResizeEdge::West},
    {"NorthEast", platform::ResizeEdge::NorthEast},
    {"NorthWest", platform::ResizeEdge::NorthWest},
    {"SouthEast", platform::ResizeEdge::SouthEast},
    {"SouthWest", platform::ResizeEdge::SouthWest},
}};

}  // namespace

Json physical_size(platform::Size size, double scale) {
  return Json{{"width", pixels(size.width, scale)}, {"height", pixels(size.height, scale)}};
}

Json physical_position(platform::Point at, double scale) {
  return Json{{"x", pixels(at.x, scale)}, {"y", pixels(at.y, scale)}};
}

Json monitor_json(const platform::Monitor& m) {
  const double s = m.scale_factor;
  return Json{
      {"name", m.name ? Json(*m.name) : Json(nullptr)},
      {"position", physical_position(m.frame.position, s)},
      {"size", physical_size(m.frame.size, s)},
      {"scaleFactor", s},
      {"workArea", {{"position", physical_position(m.work_area.position, s)}, {"size", physical_size(m.work_area.size, s)}}},
  };
}

Json optional_monitor_json(const std::optional<platform::Monitor>& monitor) {
  return monitor ? monitor_json(*monitor) : Json(nullptr);
}

const char* theme_text(platform::Theme theme) { return theme == platform::Theme::Dark ? "dark" : "light"; }

std::optional<platform::Monitor> monitor_at_physical(const std::vector<platform::Monitor>& monitors,
                                                     platform::Point at) {
  // Each frame is scaled by its own factor before the test: x 0 with width 1280 at scale 2 covers
  // physical 0 up to, not including, 2560.
  for (const auto& m : monitors) {
    if (holds(scaled(m.frame, m.scale_factor), at)) return m;
  }
  return std::nullopt;
}

double scale_at_logical(const std::vector<platform::Monitor>& monitors, platform::Point at) {
  for (const auto& m : monitors) {
    // The frame stays unscaled here because the point is logical too.
    if (holds(m.frame, at)) return m.scale_factor;
  }
  return 1;
}

std::expected<platform::ResizeEdge, std::string> read_resize_edge(const Json& v) {
  if (!v.is_string()) return std::unexpected(commands::invalid_type(v, "enum ResizeDirection"));
  const auto& name = v.get_ref<const std::string&>();
  // The match is exact and case-sensitive, so "north" ends in the error below.
  for (const auto& [text, edge] : kEdges) {
    if (text == name) return edge;
  }
  std::string expected;
  for (const auto& [text, edge] : kEdges) {
    expected.append(expected.empty() ? "" : ", ").append("`").append(text).append("`");
  }
  return std::unexpected("unknown variant `" + commands::quoted_value(name) + "`, expected one of " + expected);
}

}  // namespace velmora::bridge::shell_ops
