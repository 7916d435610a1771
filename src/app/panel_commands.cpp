#include "app/panel_commands.hpp"

#include "app/panel_commands_registry.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/arguments.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/docking/native_move_commands.hpp"
#include "panel/docking/region_commands.hpp"

namespace velmora::app {
namespace {

using commands::Json;
using commands::Result;
using commands::Run;
namespace arg = commands::arg;
using Engine = std::shared_ptr<panel::DockingEngine>;

std::expected<std::vector<std::vector<double>>, std::string> read_number_lists(const Json& value) {
  if (!value.is_array()) return std::unexpected(commands::invalid_type(value, "a sequence"));
  std::vector<std::vector<double>> lists;
  lists.reserve(value.size());
  for (const auto& item : value) {
    auto numbers = commands::read::numbers(item);
    if (!numbers) return std::unexpected(std::move(numbers.error()));
    lists.push_back(std::move(*numbers));
  }
  return lists;
}

Result done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Json(nullptr);
}

template <class T>
Result value(std::expected<T, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return commands::Reply(std::move(*outcome));
}

void register_native_move_commands(commands::CommandTable& table) {
  table.add(
      "start_main_window_drag", Run::Sync,
      [](Engine engine) { return done(panel::start_main_window_drag(*engine)); }, arg::State<panel::DockingEngine>{"engine"});
  table.add(
      "prepare_main_window_resize", Run::Sync,
      [](std::string label, std::optional<std::string> direction, Engine engine) {
        return value(panel::prepare_main_window_resize(*engine, label, direction));
      },
      arg::String{"label"}, arg::Optional{arg::String{"direction"}}, arg::State<panel::DockingEngine>{"engine"});
  table.add(
      "cancel_main_window_resize", Run::Sync,
      [](std::string label, Engine engine) { return done(panel::cancel_main_window_resize(*engine, label)); },
      arg::String{"label"}, arg::State<panel::DockingEngine>{"engine"});
}

void register_set_region_command(commands::CommandTable& table) {
  table.add(
      "set_window_interactive_region", Run::Sync,
      [](std::string label, double rail_top, double rail_height, double rail_width, bool panel_visible,
         bool rail_on_right, std::optional<double> rail_left, std::optional<double> viewport_width,
         std::optional<double> viewport_height, std::optional<double> /*viewport_scale: not used*/,
         std::optional<bool> rail_horizontal, std::optional<std::vector<double>> floating_bounds,
         std::optional<std::vector<std::vector<double>>> rail_shapes, std::optional<bool> retain, Engine engine) {
        panel::RegionRequest request;
        request.rail_top = rail_top;
        request.rail_height = rail_height;
        request.rail_width = rail_width;
        request.panel_visible = panel_visible;
        request.rail_on_right = rail_on_right;
        request.rail_left = rail_left;
        request.viewport_width = viewport_width;
        request.viewport_height = viewport_height;
        request.rail_horizontal = rail_horizontal;
        request.floating_bounds = std::move(floating_bounds);
        request.rail_shapes = std::move(rail_shapes);
        return value(panel::set_window_interactive_region(*engine, label, request, retain.value_or(false)));
      },
      arg::String{"label"}, arg::Number{"railTop"}, arg::Number{"railHeight"}, arg::Number{"railWidth"},
      arg::Boolean{"panelVisible"}, arg::Boolean{"railOnRight"}, arg::Optional{arg::Number{"railLeft"}},
      arg::Optional{arg::Number{"viewportWidth"}}, arg::Optional{arg::Number{"viewportHeight"}},
      arg::Optional{arg::Number{"viewportScale"}}, arg::Optional{arg::Boolean{"railHorizontal"}},
      arg::Optional{arg::Record<std::vector<double>>{"floatingBounds", &commands::read::numbers}},
      arg::Optional{arg::Record<std::vector<std::vector<double>>>{"railShapes", &read_number_lists}},
      arg::Optional{arg::Boolean{"retainSideRailViewport"}}, arg::State<panel::DockingEngine>{"engine"});
}

void register_clear_region_command(commands::CommandTable& table) {
  table.add(
      "clear_window_interactive_region", Run::Sync,
      [](std::string label, Engine engine) { return done(panel::clear_window_interactive_region(*engine, label)); },
      arg::String{"label"}, arg::State<panel::DockingEngine>{"engine"});
}

}  // namespace

// In the catalogue's order; the surface and dock commands take their places between these.
void register_main_panel_commands(commands::CommandTable& table) {
  register_main_surface_commands(table);
  register_native_move_commands(table);
  register_set_region_command(table);
  register_rail_geometry_command(table);
  register_clear_region_command(table);
  register_dock_commands(table);
}

}  // namespace velmora::app
