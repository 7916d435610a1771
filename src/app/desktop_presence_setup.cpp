/*
 * Connects menus, tray, Dock and shortcuts to the facilities of the app handle during setup. The
 * handlers installed here keep their own copy of the handle and pass events on to other modules.
 * Facilities tested for null may be absent, and their step is then skipped; the state registry is
 * used without a test and must be set before these functions run.
 */
#include <memory>
#include <string>

#include "app/desktop_presence.hpp"
#include "app_lifecycle/lifecycle.hpp"
#include "commands/state_registry.hpp"
#include "global_shortcuts/shortcut_settings.hpp"
#include "panel/surface/activation.hpp"
#include "platform/shell.hpp"
#include "platform/tray.hpp"
#include "secondary_windows/openers.hpp"
#include "system_services/system_services.hpp"
#include "tray_menus/app_menus.hpp"
#include "tray_menus/dock_preferences.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::app {
namespace {

constexpr std::string_view kMainLabel = "main";

// A pressed global shortcut only starts its action.
void global_shortcut_pressed(commands::AppHandle app, std::size_t index) {
  // The index is the shortcut's position: 0 brings up the main surface, and any other value opens
  // quick add. Changing the order of the shortcuts would swap their actions.
  if (index == 0) {
    panel::surface::activate_main_surface(app);
    return;
  }
  // The outcome arrives through the callback, not as a return value. A failure is sent to the main
  // window as an event carrying the error text; success sends nothing.
  secondary_windows::spawn_quick_add_open(app, [app](std::expected<void, std::string> opened) {
    if (!opened && app.shell != nullptr) {
      (void)app.shell->emit_to(kMainLabel, "quick-add-open-failed", platform::Json(opened.error()));
    }
  });
}

}  // namespace

std::expected<void, std::string> reregister_launch_at_login(commands::AppHandle app) {
  // A process without the facility (a test's) has no login item to keep.
  if (app.autostart == nullptr) return {};
  return system_services::apply_autostart(app, true);
}

void manage_tray_states(commands::AppHandle app) {
  app.states->manage(std::make_shared<tray_menus::TrayAttention>());
  app.states->manage(std::make_shared<tray_menus::TrayRepairs>());
}

std::expected<void, std::string> build_menus_and_tray(commands::AppHandle app,
                                                      const std::filesystem::path& app_data_folder) {
  // Only these two menus can make the function fail. A failure returns before any listener is
  // added or the tray is built.
  if (auto menu = tray_menus::build_application_menu(app); !menu) return menu;
  if (auto dock = tray_menus::build_dock_menu(app, (app_data_folder / tray_menus::kDockFile).string()); !dock) {
    return dock;
  }
  // Both listeners are added before build_tray, so the icon's events have a receiver from the
  // moment it exists.
  if (app.menus != nullptr) {
    app.menus->add_listener([app](const platform::MenuActivation& activation) {
      tray_menus::on_menu_event(app, activation);
    });
  }
  if (app.tray != nullptr) {
    app.tray->add_listener([app](const platform::TrayEvent& event) { tray_menus::on_tray_icon_event(app, event); });
  }
  tray_menus::keep_new_windows_off_taskbar_while_hidden(app);
  (void)tray_menus::build_tray(app, true);
  return {};
}

void restore_shortcuts(commands::AppHandle app, const std::filesystem::path& app_data_folder) {
  // The settings state is registered before the test for the facility, so code that looks it up
  // finds it even where no global shortcut can be registered. The callback turns a pressed
  // shortcut's index into its action.
  auto state = app.states->manage(std::make_shared<global_shortcuts::ShortcutSettingsState>(
      app_data_folder / global_shortcuts::kShortcutsFile,
      [app](std::size_t index) { global_shortcut_pressed(app, index); }));
  if (app.global_shortcuts == nullptr) return;
  // The facility is passed dereferenced, so the null test above has to stay ahead of this call.
  global_shortcuts::restore_global_shortcuts({*app.global_shortcuts, app.shell}, *state);
}

}  // namespace velmora::app
