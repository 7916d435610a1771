#include "bridge/shell_operations.hpp"

#include "bridge/shell_ops/groups.hpp"

#include "manifest/manifest.hpp"
#include "platform/shell.hpp"

namespace velmora::bridge {
namespace {

using commands::AppHandle;
using commands::CallingWindow;
using commands::Json;
using commands::Result;
using commands::Run;
using commands::VoidResult;
namespace arg = commands::arg;
namespace read = commands::read;

constexpr std::string_view kNoShellText = "window shell unavailable";

std::expected<platform::Shell*, std::string> shell_of(const AppHandle& app) {
  if (app.shell == nullptr) return std::unexpected(std::string(kNoShellText));
  return app.shell;
}

std::string target_of(const std::optional<std::string>& label, const CallingWindow& caller) {
  return label ? *label : caller.label;
}

// A record member read by a value reader; "missing field `<name>`" when absent.
template <class T>
std::expected<T, std::string> field(const Json& record, std::string_view name,
                                    std::expected<T, std::string> (*reader)(const Json&)) {
  auto it = record.find(name);
  if (it == record.end()) return std::unexpected("missing field `" + std::string(name) + "`");
  return reader(*it);
}

std::expected<platform::Size, std::string> read_size(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Size"));
  auto width = field<double>(v, "width", &read::number);
  if (!width) return std::unexpected(width.error());
  auto height = field<double>(v, "height", &read::number);
  if (!height) return std::unexpected(height.error());
  return platform::Size{*width, *height};
}

std::expected<platform::Point, std::string> read_position(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Position"));
  auto x = field<double>(v, "x", &read::number);
  if (!x) return std::unexpected(x.error());
  auto y = field<double>(v, "y", &read::number);
  if (!y) return std::unexpected(y.error());
  return platform::Point{*x, *y};
}

using WindowStatus = platform::Status (platform::Shell::*)(std::string_view);

// show, hide, close, set_focus, center: one label in, nothing out.
void add_window_action(commands::CommandTable& table, std::string name, WindowStatus action) {
  table.add(
      std::move(name), Run::Sync,
      [action](std::optional<std::string> label, CallingWindow caller, AppHandle app) -> VoidResult {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        return ((*shell)->*action)(target_of(label, caller));
      },
      arg::Optional{arg::String{"label"}}, arg::Window{}, arg::App{});
}

commands::CommandTable build_table() {
  commands::CommandTable table;
  const auto label = arg::Optional{arg::String{"label"}};

  add_window_action(table, "plugin:window|show", &platform::Shell::show_window);
  add_window_action(table, "plugin:window|hide", &platform::Shell::hide_window);
  add_window_action(table, "plugin:window|close", &platform::Shell::close_window);
  add_window_action(table, "plugin:window|set_focus", &platform::Shell::focus_window);
  add_window_action(table, "plugin:window|center", &platform::Shell::center_window);

  table.add(
      "plugin:window|set_size", Run::Sync,
      [](std::optional<std::string> target, platform::Size size, CallingWindow caller, AppHandle app) -> VoidResult {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        return (*shell)->set_window_size(target_of(target, caller), size);
      },
      label, arg::Record<platform::Size>{"size", &read_size}, arg::Window{}, arg::App{});

  table.add(
      "plugin:window|set_position", Run::Sync,
      [](std::optional<std::string> target, platform::Point at, CallingWindow caller, AppHandle app) -> VoidResult {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        return (*shell)->set_window_position(target_of(target, caller), at);
      },
      label, arg::Record<platform::Point>{"position", &read_position}, arg::Window{}, arg::App{});

  table.add(
      "plugin:window|inner_size", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> Result {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        auto size = (*shell)->window_size(target_of(target, caller));
        if (!size) return std::unexpected(size.error());
        return Json{{"width", size->width}, {"height", size->height}};
      },
      label, arg::Window{}, arg::App{});

  table.add(
      "plugin:window|outer_position", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> Result {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        auto at = (*shell)->window_position(target_of(target, caller));
        if (!at) return std::unexpected(at.error());
        return Json{{"x", at->x}, {"y", at->y}};
      },
      label, arg::Window{}, arg::App{});

  table.add(
      "plugin:window|is_visible", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> Result {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        auto visible = (*shell)->window_visible(target_of(target, caller));
        if (!visible) return std::unexpected(visible.error());
        return Json(*visible);
      },
      label, arg::Window{}, arg::App{});

  table.add(
      "plugin:event|emit", Run::Sync,
      [](std::string event, std::optional<Json> payload, AppHandle app) -> VoidResult {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        (*shell)->emit_all(event, payload.value_or(Json(nullptr)));
        return {};
      },
      arg::String{"event"}, arg::Optional{arg::Any{"payload"}}, arg::App{});

  table.add(
      "plugin:event|emit_to", Run::Sync,
      [](std::string target, std::string event, std::optional<Json> payload, AppHandle app) -> VoidResult {
        auto shell = shell_of(app);
        if (!shell) return std::unexpected(shell.error());
        return (*shell)->emit_to(target, event, payload.value_or(Json(nullptr)));
      },
      arg::String{"target"}, arg::String{"event"}, arg::Optional{arg::Any{"payload"}}, arg::App{});

  table.add("plugin:app|name", Run::Sync, []() -> Result { return Json(manifest::kProductName); });
  table.add("plugin:app|version", Run::Sync, []() -> Result { return Json(manifest::kVersion); });
  table.add("plugin:app|identifier", Run::Sync, []() -> Result { return Json(manifest::kIdentifier); });
  shell_ops::add_webview_operations(table);
  shell_ops::add_menu_operations(table);
  shell_ops::add_tray_operations(table);
  shell_ops::add_image_operations(table);
  shell_ops::add_resource_operations(table);
  shell_ops::add_path_operations(table);
  shell_ops::add_autostart_operations(table);
  shell_ops::add_dialog_operations(table);
  shell_ops::add_notification_operations(table);
  return table;
}

}  // namespace

bool is_shell_operation(std::string_view name) { return name.starts_with(kShellOperationPrefix); }

std::string not_allowed_text(std::string_view name) {
  std::string out = "Command ";
  out.append(name).append(" not allowed by ACL");
  return out;
}

const commands::CommandTable& shell_operation_table() {
  static const commands::CommandTable table = build_table();
  return table;
}

void run_shell_operation(commands::Invocation&& invocation) {
  // The application's one capability decides; nothing of the operation runs when it refuses.
  const bool allowed = invocation.window && manifest::window_label_granted(invocation.window->label) &&
                       manifest::operation_granted(invocation.command);
  if (!allowed) {
    invocation.reply(std::unexpected(not_allowed_text(invocation.command)));
    return;
  }
  if (!shell_operation_table().dispatch(std::move(invocation))) {
    invocation.reply(std::unexpected(commands::command_not_found_text(invocation.command)));
  }
}

}  // namespace velmora::bridge
