/*
 * Builds the application menu and the Dock menu as models and turns their commands into actions on
 * the panel. build_application_menu rewrites the menu already held by the menu service, installs
 * the result and then listens; the chosen ids come back through on_dock_menu_action, which folds
 * the panel, hides the application or minimises a window. Hiding asks build_tray for the tray icon
 * first. The Dock menu and its preferences live in the application's state registry, where the
 * tray code looks up the same preferences.
 */
#include "tray_menus/app_menus.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "commands/state_registry.hpp"
#include "panel/surface/collapse_requests.hpp"
#include "platform/shell.hpp"
#include "tray_menus/dock_preferences.hpp"
#include "tray_menus/tray.hpp"

namespace velmora::tray_menus {
namespace {

platform::MenuItem accelerated(std::string_view id, std::string_view text, std::string_view accelerator_text,
                               std::string_view key) {
  platform::MenuItem item;
  item.id = std::string(id);
  item.text = std::string(text);
  // The command key of the design is the Control key here.
  item.accelerator = platform::Accelerator{std::string(accelerator_text), true, false, false, false, std::string(key)};
  return item;
}

// An index past the end appends, because the position is clamped to the size left after the erase:
// index 4 in a list of 2 erases nothing and inserts at 2, while in a list of 6 it swaps the fifth
// item and the count stays 6.
void replace_at(std::vector<platform::MenuItem>& items, std::size_t index, platform::MenuItem replacement) {
  if (index < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), std::move(replacement));
}

platform::MenuItem submenu(std::string_view text) {
  platform::MenuItem item;
  item.kind = platform::MenuItemKind::Submenu;
  item.text = std::string(text);
  return item;
}

// The application hidden; nothing is hidden when the tray, the only way back without a Dock,
// cannot be made sure of.
void hide_application(const commands::AppHandle& app) {
  if (!build_tray(app, true)) return;
  if (app.shell != nullptr) (void)app.shell->hide_application();
}

}  // namespace

platform::Menu application_menu(platform::Menu base) {
  auto& items = base.items;
  if (items.empty() || items[0].kind != platform::MenuItemKind::Submenu) items.insert(items.begin(), submenu("Pemblor"));
  replace_at(items[0].items, 4, accelerated("mac-collapse", "收起Pemblor", "Cmd+H", "h"));
  // The first entry is a submenu by now, so begin() + 1 is valid, and an application submenu that
  // is itself called "Window" is not taken for the Window one.
  auto window = std::find_if(items.begin() + 1, items.end(), [](const platform::MenuItem& entry) {
    return entry.kind == platform::MenuItemKind::Submenu && entry.text == "Window";
  });
  // The insertion may move the storage, so the iterator it returns must replace the old one.
  if (window == items.end()) window = items.insert(items.end(), submenu("Window"));
  replace_at(window->items, 0, accelerated("mac-minimize", "最小化", "Cmd+M", "m"));
  return base;
}

std::expected<void, std::string> build_application_menu(commands::AppHandle app) {
  if (app.menus == nullptr) return {};
  auto menu = application_menu(app.menus->app_menu().value_or(platform::Menu{}));
  // The listener is added only once the menu is in place, so a failed installation leaves no
  // handler behind.
  if (auto installed = app.menus->set_app_menu(std::move(menu)); !installed) return installed;
  app.menus->add_listener([app](const platform::MenuActivation& activation) { on_dock_menu_action(app, activation.id); });
  return {};
}

std::expected<void, std::string> build_dock_menu(commands::AppHandle app, const std::string& dock_file) {
  if (app.states == nullptr) return std::unexpected(std::string("应用菜单代理不可用"));
  // The Dock menu belongs to the main thread; a caller elsewhere hands the work over.
  if (app.shell != nullptr && !app.shell->on_main_thread()) {
    auto built = std::make_shared<std::expected<void, std::string>>();
    if (!app.shell->run_on_main([&] { *built = build_dock_menu(app, dock_file); })) {
      return std::unexpected(std::string("程序坞菜单需在主线程初始化"));
    }
    return *built;
  }
  // This comes before the DockMenu check, so a call refused there still leaves the preferences
  // available to the tray.
  app.states->manage(std::make_shared<DockPreferences>(dock_file));
  if (app.states->get<DockMenu>()) return std::unexpected(std::string("程序坞菜单已由其他组件提供，未覆盖原代理"));
  platform::MenuItem hide;
  hide.id = std::string(kHideDockItem);
  hide.text = std::string(dock_toggle_label(false));
  app.states->manage(std::make_shared<DockMenu>(DockMenu{platform::Menu{{std::move(hide)}}}));
  return {};
}

void on_dock_menu_action(commands::AppHandle app, std::string_view id) {
  if (id == panel::surface::kCollapseMenuItem) {
    if (panel::surface::panel_folds_to_rail(app)) {
      panel::surface::emit_request_panel_collapse(app);
    } else {
      hide_application(app);
    }
  } else if (id == panel::surface::kMinimizeMenuItem) {
    panel::surface::minimize_focused_window(app);
  }
}

void on_hide_dock(commands::AppHandle app) {
  // A menu choice has no caller to answer, so a failure is only printed.
  if (auto hidden = set_dock_icon_visible(app, false); !hidden) {
    std::fprintf(stderr, "Dock visibility: %s\n", hidden.error().c_str());
  }
}

}  // namespace velmora::tray_menus
