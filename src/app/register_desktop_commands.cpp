// The commands of the desktop presence: tray attention, global shortcut settings, launch at login,
// font families, system notifications and the reminder desktop check.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/panel_commands.hpp"
#include "app/setup.hpp"
#include "diagnostics/log.hpp"
#include "app_state/app_state.hpp"
#include "global_shortcuts/shortcut_settings.hpp"
#include "platform/shell.hpp"
#include "system_services/system_services.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::app {
namespace {

using commands::Json;
using commands::Result;
using commands::Run;
namespace arg = commands::arg;
namespace gs = global_shortcuts;

// For commands with no result value: success becomes JSON null, and a failure moves the service's
// own error text into the reply unchanged.
Result done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Json(nullptr);
}

// Builds the reply from the same settings_json that get_shortcut_settings uses, so a page can read
// both replies the same way.
Result settings_reply(std::expected<gs::ShortcutSettings, std::string> settings) {
  if (!settings) return std::unexpected(std::move(settings.error()));
  return commands::Reply(gs::settings_json(*settings));
}

// The page draws its own hints; the tooltip commands only check what they are sent.
constexpr std::size_t kTooltipTextLimit = 2000;

// Presence is tested first because reading an empty optional is undefined. isfinite then also
// turns away NaN and both infinities, which count as present values.
bool finite(const std::optional<double>& value) { return value.has_value() && std::isfinite(*value); }

// Gathers what the two changing shortcut commands need. The null test must stay ahead of the
// dereference of global_shortcuts; without a shortcut backend the caller gets the error text
// instead.
std::expected<gs::ShortcutServices, std::string> shortcut_services(const commands::AppHandle& app) {
  if (app.global_shortcuts == nullptr) return std::unexpected(std::string("快捷键设置暂时不可用"));
  return gs::ShortcutServices{*app.global_shortcuts, app.shell};
}

}  // namespace

// The descriptors after each handler match its parameters by position, so a parameter that is
// added or moved needs its descriptor changed in step.
void register_desktop_service_commands(commands::CommandTable& table) {
  using gs::ShortcutSettingsState;

  table.add(
      "get_shortcut_settings", Run::Sync,
      [](std::shared_ptr<ShortcutSettingsState> state) -> Result {
        // Works from the managed state alone, so the settings can still be read when there is no
        // shortcut backend and the changing commands refuse.
        return commands::Reply(gs::settings_json(gs::shortcut_settings_snapshot(*state)));
      },
      arg::State<ShortcutSettingsState>{"state"});
  // Adding these from here means that whoever registers the desktop services also gets the
  // settings window and note relay commands.
  register_settings_and_note_relay_commands(table);
  table.add(
      "set_shortcut_settings", Run::Sync,
      [](std::shared_ptr<ShortcutSettingsState> state, gs::Bindings bindings, commands::AppHandle app) -> Result {
        // Resolved before the state is used, so a missing backend leaves the current bindings
        // untouched.
        auto services = shortcut_services(app);
        if (!services) return std::unexpected(services.error());
        // The reply is built from the settings the update returns, not from the bindings the page
        // sent.
        return settings_reply(gs::update_shortcut_settings(*services, *state, std::move(bindings)));
      },
      arg::State<ShortcutSettingsState>{"state"}, arg::Record<gs::Bindings>{"bindings", &gs::read_bindings},
      arg::App{});
  table.add(
      "set_shortcut_recording", Run::Sync,
      [](std::shared_ptr<ShortcutSettingsState> state, bool active, commands::AppHandle app) -> Result {
        auto services = shortcut_services(app);
        if (!services) return std::unexpected(services.error());
        return done(gs::set_shortcut_recording(*services, *state, active));
      },
      arg::State<ShortcutSettingsState>{"state"}, arg::Boolean{"active"}, arg::App{});
  // x and y are read as optional so that a position that is not a number (sent as null) gets this text.
  table.add(
      "show_app_tooltip", Run::Sync,
      [](std::string text, std::optional<double> x, std::optional<double> y, std::uint32_t, std::uint32_t,
         commands::CallingWindow) -> Result {
        // The limit counts bytes, not characters: 666 Chinese characters of three UTF-8 bytes make
        // 1998 and pass, 667 make 2001 and are refused. Exactly 2000 bytes is still accepted.
        if (!finite(x) || !finite(y) || text.size() > kTooltipTextLimit) {
          return std::unexpected(std::string("无效的提示内容"));
        }
        return Json(nullptr);
      },
      arg::String{"text"}, arg::Optional{arg::Number{"x"}}, arg::Optional{arg::Number{"y"}}, arg::U32{"bg"},
      arg::U32{"fg"}, arg::Window{});
  register_rail_width_preview_command(table);
  table.add("hide_app_tooltip", Run::Sync, [](commands::CallingWindow) -> Result { return Json(nullptr); },
            arg::Window{});

  table.add("list_system_fonts", Run::Sync, [](commands::AppHandle app) -> Result {
    auto fonts = system_services::collect_system_fonts(app);
    if (!fonts) return std::unexpected(std::move(fonts.error()));
    return Json(std::move(*fonts));
  }, arg::App{});
  table.add(
      "show_os_notification", Run::Sync,
      [](std::string title, std::string body, std::optional<bool> silent, commands::AppHandle app) -> Result {
        // silent stays optional all the way, so a call that leaves it out remains distinct from
        // one that sends false.
        return done(system_services::show_os_notification(app, title, body, silent));
      },
      arg::String{"title"}, arg::String{"body"}, arg::Optional{arg::Boolean{"silent"}}, arg::App{});
  table.add("reminder_desktop_ready", Run::Sync, [](commands::AppHandle app) -> Result {
    // There is no error branch here: whatever the check returns is the reply itself.
    return Json(system_services::reminder_desktop_ready(app));
  }, arg::App{});
}

void register_login_and_tray_commands(commands::CommandTable& table) {
  table.add(
      "set_autostart", Run::Sync,
      [](bool enabled, commands::AppHandle app) -> Result {
        // Kept in a variable because the error is used twice: copied into the log line first, then
        // moved into the reply.
        auto applied = system_services::apply_autostart(app, enabled);
        if (!applied) {
          // Logged as well: the cause must survive the settings page that showed it.
          if (auto state = app.states ? app.states->get<app_state::AppState>() : nullptr) {
            // Setup logs a failed registration under the same event name. The enabled field here
            // tells a failed switch-on from a failed switch-off.
            diagnostics::write_log_line(state->current_data_home(), "startup.registration_failed",
                                        Json{{"enabled", enabled}, {"error", applied.error()}});
          }
        }
        // Must come after the logging, since done() moves the error text out of the outcome.
        return done(std::move(applied));
      },
      arg::Boolean{"enabled"}, arg::App{});
  table.add("autostart_enabled", Run::Sync, [](commands::AppHandle app) -> Result {
    auto enabled = system_services::autostart_is_enabled(app);
    // A failed lookup is reported as an error and not as false, so the page cannot mistake it for
    // launch at login being off.
    if (!enabled) return std::unexpected(std::move(enabled.error()));
    return Json(*enabled);
  }, arg::App{});
  register_main_panel_commands(table);

  table.add("set_tray_attention", Run::Sync, [](bool active, commands::AppHandle app) -> Result {
    (void)tray_menus::apply_tray_attention(app, active);
    // The tray's outcome is dropped on purpose above, so the page gets null whether or not the
    // icon could be changed.
    return Json(nullptr);
  }, arg::Boolean{"active"}, arg::App{});
}

}  // namespace velmora::app
