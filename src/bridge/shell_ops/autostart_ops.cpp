// Launch at login: enable, disable, is_enabled, on the application's login item.
#include "bridge/shell_ops/groups.hpp"
#include "platform/autostart.hpp"

namespace velmora::bridge::shell_ops {
namespace {

constexpr std::string_view kNoAutostartText = "launch at login unavailable";

}  // namespace

// The operations look at app.autostart when they are called, not when they are registered, so the
// table can be built without the service.
void add_autostart_operations(commands::CommandTable& table) {
  table.add(
      "plugin:autostart|enable", Run::Sync,
      [](AppHandle app) -> VoidResult {
        if (app.autostart == nullptr) return std::unexpected(std::string(kNoAutostartText));
        // The service's own result is passed on unchanged, so its error text becomes the call's
        // error.
        return app.autostart->enable();
      },
      arg::App{});
  table.add(
      "plugin:autostart|disable", Run::Sync,
      [](AppHandle app) -> VoidResult {
        if (app.autostart == nullptr) return std::unexpected(std::string(kNoAutostartText));
        return app.autostart->disable();
      },
      arg::App{});
  table.add(
      "plugin:autostart|is_enabled", Run::Sync,
      [](AppHandle app) -> Result {
        if (app.autostart == nullptr) return std::unexpected(std::string(kNoAutostartText));
        auto enabled = app.autostart->is_enabled();
        // A failed query stays apart from a plain false: the page gets the error text and does not
        // take the login item for switched off.
        if (!enabled) return std::unexpected(enabled.error());
        return Json(*enabled);
      },
      arg::App{});
}

}  // namespace velmora::bridge::shell_ops
