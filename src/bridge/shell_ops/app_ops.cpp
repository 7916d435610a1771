// The application operations: its identity ("name", "version", "identifier"), "bundle_type"
// (null: this build is not a platform bundle), the web engine's version ("shell_version"),
// "supports_multiple_windows" (true), and "register_listener" {event} / "remove_listener"
// {event, id} for application events, kept like page-event listeners. An unknown id is not an
// error.
#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/listener_registry.hpp"
#include "bridge/shell_ops/shell_access.hpp"
#include "manifest/manifest.hpp"

namespace velmora::bridge::shell_ops {
namespace {

ListenerRegistry& app_listeners() {
  static ListenerRegistry registry;
  return registry;
}

}  // namespace

void add_app_operations(commands::CommandTable& table) {
  table.add("plugin:app|name", Run::Sync, []() -> Result { return Json(manifest::kProductName); });
  table.add("plugin:app|version", Run::Sync, []() -> Result { return Json(manifest::kVersion); });
  table.add("plugin:app|identifier", Run::Sync, []() -> Result { return Json(manifest::kIdentifier); });
  table.add("plugin:app|bundle_type", Run::Sync, []() -> Result { return Json(nullptr); });
  table.add("plugin:app|supports_multiple_windows", Run::Sync, []() -> Result { return Json(true); });

  table.add("plugin:app|shell_version", Run::Sync, [](AppHandle app) -> Result {
    auto views = shell_part<platform::WebViews>(app);
    if (!views) return std::unexpected(views.error());
    return Json((*views)->shell_version());
  }, arg::App{});

  table.add(
      "plugin:app|register_listener", Run::Sync,
      [](std::string event, CallingWindow caller, AppHandle app) -> Result {
        auto windows = shell_part<const platform::Windows>(app);
        if (!windows) return std::unexpected(windows.error());
        return Json(app_listeners().add(caller.label, std::move(event), [windows = *windows](std::string_view label) {
          return windows->window_exists(label);
        }));
      },
      arg::String{"event"}, arg::Window{}, arg::App{});

  table.add(
      "plugin:app|remove_listener", Run::Sync,
      [](std::string event, std::uint32_t id) -> VoidResult {
        app_listeners().remove(event, id);
        return {};
      },
      arg::String{"event"}, arg::U32{"id"});
}

}  // namespace velmora::bridge::shell_ops
