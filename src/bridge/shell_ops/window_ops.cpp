// The window operations: "plugin:window|<operation>" on the window named by `label`, or on the
// caller's own window when no label is given.
//
// Queries answer sizes and positions in physical pixels ({width, height}, {x, y}); `scale_factor`
// converts them to logical points. Changes take logical points. Arguments of the changes:
//   set_size {size: {width, height}}, set_min_size {size: {width, height} | null},
//   set_position {position: {x, y}}, set_title {title}, set_always_on_top {alwaysOnTop},
//   set_skip_taskbar {skip}, start_resize_dragging {direction: "North" | ... | "SouthWest"};
// monitor_from_point takes {x, y} in physical pixels.
#include <functional>
#include <utility>

#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/screen_json.hpp"
#include "bridge/shell_ops/shell_access.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using platform::Screens;
using platform::Windows;
using platform::WindowState;

// Shared by the operations that target one window. Being optional, it lets a page leave the label
// out, and target_of then falls back to the caller's window.
const auto kLabel = arg::Optional{arg::String{"label"}};

// A change with nothing but the window: show, hide, close, destroy, set_focus, center, ...
void add_action(commands::CommandTable& table, std::string name,
                platform::Status (Windows::*action)(std::string_view)) {
  // The member pointer is captured by value, so one handler body serves any Windows method that
  // takes just a label and returns a Status.
  table.add(
      std::move(name), Run::Sync,
      [action](std::optional<std::string> label, CallingWindow caller, AppHandle app) -> VoidResult {
        auto windows = shell_part<Windows>(app);
        if (!windows) return std::unexpected(windows.error());
        // The label is a temporary string seen through a string_view. It lives until this full
        // expression ends, so the called method must copy it to keep it longer.
        return ((*windows)->*action)(target_of(label, caller));
      },
      kLabel, arg::Window{}, arg::App{});
}

// A change taking one more argument, read by the given argument reader.
template <class Spec, class Apply>
void add_setter(commands::CommandTable& table, std::string name, Spec spec, Apply apply) {
  // The handler's value parameter takes its type from the reader's value_type, so an Optional
  // reader yields a std::optional without a second template. The readers below must stay in the
  // order label, value, caller, application handle.
  table.add(
      std::move(name), Run::Sync,
      [apply](std::optional<std::string> label, typename Spec::value_type value, CallingWindow caller,
              AppHandle app) -> VoidResult {
        auto windows = shell_part<Windows>(app);
        if (!windows) return std::unexpected(windows.error());
        // The value is moved into `apply`, which gets the window service by reference and the
        // label already resolved. It needn't deal with a missing shell or label, and its result
        // must convert to VoidResult.
        return apply(**windows, target_of(label, caller), std::move(value));
      },
      kLabel, std::move(spec), arg::Window{}, arg::App{});
}

// A query answered from one snapshot of the window's state.
void add_state_query(commands::CommandTable& table, std::string name, std::function<Json(const WindowState&)> reply) {
  // The reply is held in a std::function so that plain lambdas and lambdas capturing a member
  // pointer can share this one registration.
  table.add(
      std::move(name), Run::Sync,
      [reply = std::move(reply)](std::optional<std::string> label, CallingWindow caller, AppHandle app) -> Result {
        auto windows = shell_part<Windows>(app);
        if (!windows) return std::unexpected(windows.error());
        // The state is fetched once per call, so a position or size and the scale factor applied
        // to it come from the same snapshot. Two fetches could pair them wrongly if the window
        // moved to another monitor in between.
        auto state = (*windows)->window_state(target_of(label, caller));
        if (!state) return std::unexpected(state.error());
        return reply(*state);
      },
      kLabel, arg::Window{}, arg::App{});
}

// Registers the queries that a WindowState alone can answer. Those that need the monitors or the
// cursor are registered in add_screen_queries.
void add_state_queries(commands::CommandTable& table) {
  // Positions and sizes are multiplied by the window's own scale factor: an inner position of x
  // 100.5 at scale 2 is answered as 201.
  add_state_query(table, "plugin:window|inner_position",
                  [](const WindowState& s) { return physical_position(s.inner_position, s.scale_factor); });
  add_state_query(table, "plugin:window|outer_position",
                  [](const WindowState& s) { return physical_position(s.outer_position, s.scale_factor); });
  add_state_query(table, "plugin:window|inner_size",
                  [](const WindowState& s) { return physical_size(s.inner_size, s.scale_factor); });
  add_state_query(table, "plugin:window|outer_size",
                  [](const WindowState& s) { return physical_size(s.outer_size, s.scale_factor); });
  // Answered as it is, without rounding, so a page can divide physical values by a factor such as
  // 1.25.
  add_state_query(table, "plugin:window|scale_factor", [](const WindowState& s) { return Json(s.scale_factor); });
  add_state_query(table, "plugin:window|theme", [](const WindowState& s) { return Json(theme_text(s.theme)); });
  add_state_query(table, "plugin:window|title", [](const WindowState& s) { return Json(s.title); });

  // Pairs an operation name with the WindowState field it answers. A further yes/no query needs
  // only a row here, provided the field is a bool.
  const std::pair<const char*, bool WindowState::*> flags[] = {
      {"plugin:window|is_always_on_top", &WindowState::always_on_top},
      {"plugin:window|is_closable", &WindowState::closable},
      {"plugin:window|is_decorated", &WindowState::decorated},
      {"plugin:window|is_enabled", &WindowState::enabled},
      {"plugin:window|is_focused", &WindowState::focused},
      {"plugin:window|is_fullscreen", &WindowState::fullscreen},
      {"plugin:window|is_maximizable", &WindowState::maximizable},
      {"plugin:window|is_maximized", &WindowState::maximized},
      {"plugin:window|is_minimizable", &WindowState::minimizable},
      {"plugin:window|is_minimized", &WindowState::minimized},
      {"plugin:window|is_resizable", &WindowState::resizable},
      {"plugin:window|is_skip_taskbar", &WindowState::skip_taskbar},
      {"plugin:window|is_transparent", &WindowState::transparent},
      {"plugin:window|is_visible", &WindowState::visible},
      {"plugin:window|is_visible_on_all_workspaces", &WindowState::visible_on_all_workspaces},
  };
  // The array is gone when this function returns. That does no harm, because the name becomes a
  // std::string and the member pointer is captured by value.
  for (const auto& [name, flag] : flags) {
    add_state_query(table, name, [flag](const WindowState& s) { return Json(s.*flag); });
  }
}

// Registers the queries about windows and monitors as a whole. Apart from the list of windows,
// they go through the Screens part of the shell, and a failure there is returned as an error,
// distinct from a null answer.
void add_screen_queries(commands::CommandTable& table) {
  table.add("plugin:window|get_all_windows", Run::Sync, [](AppHandle app) -> Result {
    auto windows = shell_part<Windows>(app);
    if (!windows) return std::unexpected(windows.error());
    return Json((*windows)->window_labels());
  }, arg::App{});

  table.add("plugin:window|available_monitors", Run::Sync, [](AppHandle app) -> Result {
    auto screens = shell_part<Screens>(app);
    if (!screens) return std::unexpected(screens.error());
    auto monitors = (*screens)->monitors();
    if (!monitors) return std::unexpected(monitors.error());
    Json list = Json::array();
    // Monitors are listed in the platform's order, and each is converted with its own scale
    // factor.
    for (const auto& m : *monitors) list.push_back(monitor_json(m));
    return list;
  }, arg::App{});

  table.add("plugin:window|primary_monitor", Run::Sync, [](AppHandle app) -> Result {
    auto screens = shell_part<Screens>(app);
    if (!screens) return std::unexpected(screens.error());
    auto monitors = (*screens)->monitors();
    if (!monitors) return std::unexpected(monitors.error());
    // The first monitor marked primary wins. When none is marked, or the list is empty, the answer
    // is null and not an error.
    for (const auto& m : *monitors) {
      if (m.primary) return monitor_json(m);
    }
    return Json(nullptr);
  }, arg::App{});

  table.add(
      "plugin:window|current_monitor", Run::Sync,
      [](std::optional<std::string> label, CallingWindow caller, AppHandle app) -> Result {
        auto screens = shell_part<Screens>(app);
        if (!screens) return std::unexpected(screens.error());
        // The result has two layers: a failed look-up is returned as an error, while a successful
        // one without a monitor becomes null.
        auto monitor = (*screens)->window_monitor(target_of(label, caller));
        if (!monitor) return std::unexpected(monitor.error());
        return optional_monitor_json(*monitor);
      },
      kLabel, arg::Window{}, arg::App{});

  table.add(
      "plugin:window|monitor_from_point", Run::Sync,
      [](double x, double y, AppHandle app) -> Result {
        auto screens = shell_part<Screens>(app);
        if (!screens) return std::unexpected(screens.error());
        auto monitors = (*screens)->monitors();
        if (!monitors) return std::unexpected(monitors.error());
        // The point is compared with physical frames, so it must not be converted to logical
        // points first. With one monitor at the origin, 1280 points wide at scale 2, x 2000 is
        // inside, since the frame ends at 2560. A point outside the listed frames gives null.
        return optional_monitor_json(monitor_at_physical(*monitors, platform::Point{x, y}));
      },
      arg::Number{"x"}, arg::Number{"y"}, arg::App{});

  table.add("plugin:window|cursor_position", Run::Sync, [](AppHandle app) -> Result {
    auto screens = shell_part<Screens>(app);
    if (!screens) return std::unexpected(screens.error());
    // The cursor comes in logical points and carries no scale factor of its own, so the monitor
    // list is needed as well. If either call fails, the query fails.
    auto at = (*screens)->cursor_position();
    if (!at) return std::unexpected(at.error());
    auto monitors = (*screens)->monitors();
    if (!monitors) return std::unexpected(monitors.error());
    // The factor is that of the monitor under the cursor: x 700.25 at scale 2 is 1400.5 and is
    // answered as 1401. Outside the listed frames the factor is 1, so the logical position is just
    // rounded.
    return physical_position(*at, scale_at_logical(*monitors, *at));
  }, arg::App{});
}

// Registers the operations that act on a window. The first group takes nothing but the label; the
// second adds one value, which has been read and checked before the handler runs.
void add_changes(commands::CommandTable& table) {
  add_action(table, "plugin:window|show", &Windows::show_window);
  add_action(table, "plugin:window|hide", &Windows::hide_window);
  add_action(table, "plugin:window|close", &Windows::close_window);
  add_action(table, "plugin:window|destroy", &Windows::destroy_window);
  add_action(table, "plugin:window|set_focus", &Windows::focus_window);
  add_action(table, "plugin:window|center", &Windows::center_window);
  add_action(table, "plugin:window|minimize", &Windows::minimize_window);
  add_action(table, "plugin:window|unminimize", &Windows::unminimize_window);
  add_action(table, "plugin:window|toggle_maximize", &Windows::toggle_maximize);
  add_action(table, "plugin:window|start_dragging", &Windows::start_dragging);

  // The numbers go to the platform as logical points, without scaling, although the size queries
  // answer physical pixels. A width read as 1600 at scale 2 corresponds to 800 here.
  add_setter(table, "plugin:window|set_size", arg::Record<platform::Size>{"size", &read_size},
             [](Windows& windows, const std::string& label, platform::Size size) { return windows.set_window_size(label, size); });
  // The Optional reader is what permits null here, and an empty optional then reaches the
  // platform. A given size still goes through read_size, so an object without a height is an
  // error.
  add_setter(table, "plugin:window|set_min_size", arg::Optional{arg::Record<platform::Size>{"size", &read_size}},
             [](Windows& windows, const std::string& label, std::optional<platform::Size> size) {
               return windows.set_min_size(label, size);
             });
  // Logical points again: a position read from a query has to be divided by the scale factor
  // before it is sent back.
  add_setter(table, "plugin:window|set_position", arg::Record<platform::Point>{"position", &read_position},
             [](Windows& windows, const std::string& label, platform::Point at) {
               return windows.set_window_position(label, at);
             });
  // The lambda takes the title by const reference, which binds to the moved value for the length
  // of the call.
  add_setter(table, "plugin:window|set_title", arg::String{"title"},
             [](Windows& windows, const std::string& label, const std::string& title) {
               return windows.set_window_title(label, title);
             });
  // The flag is required, since the reader isn't wrapped in Optional. This sets a state given by
  // the page; it doesn't toggle the current one.
  add_setter(table, "plugin:window|set_always_on_top", arg::Boolean{"alwaysOnTop"},
             [](Windows& windows, const std::string& label, bool on) { return windows.set_always_on_top(label, on); });
  add_setter(table, "plugin:window|set_skip_taskbar", arg::Boolean{"skip"},
             [](Windows& windows, const std::string& label, bool skip) { return windows.set_skip_taskbar(label, skip); });
  // The direction name is turned into an edge by read_resize_edge. A name that isn't in its table,
  // such as "Up", is refused with the list of accepted names, and the platform isn't called.
  add_setter(table, "plugin:window|start_resize_dragging",
             arg::Record<platform::ResizeEdge>{"direction", &read_resize_edge},
             [](Windows& windows, const std::string& label, platform::ResizeEdge edge) {
               return windows.start_resize_dragging(label, edge);
             });
}

}  // namespace

// Only fills the command table. The window shell is looked up when an operation is called, so
// registering works in a process without one, and the calls then fail with the text from
// shell_part.
void add_window_operations(commands::CommandTable& table) {
  add_state_queries(table);
  add_screen_queries(table);
  add_changes(table);
}

}  // namespace velmora::bridge::shell_ops
