// The application menu's two replaced commands and the Dock icon's own menu.
//
// On Linux neither menu is drawn: the windows are frameless and have no menu bar, and there is no
// Dock. The application menu is installed as a model whose `mac-collapse` ("收起Pemblor", Ctrl+H)
// and `mac-minimize` ("最小化", Ctrl+M) reach the panel's menu-action handler; the Dock menu is an
// in-process model holding "隐藏程序坞图标".
//
// Threading: build_* on the main thread (setup); the handlers on the main thread (menu listeners).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "commands/app_handle.hpp"
#include "platform/menus.hpp"

namespace velmora::tray_menus {

inline constexpr std::string_view kHideDockItem = "hide-dock";

// The Dock menu of this process: built once by setup.
struct DockMenu {
  platform::Menu menu;
};

// `base` with the application submenu's item 4 and the Window submenu's item 0 replaced; a base
// without those submenus gets both items in submenus of its own.
platform::Menu application_menu(platform::Menu base);

// Installs the application menu and listens for its two items.
std::expected<void, std::string> build_application_menu(commands::AppHandle app);
// Manages the Dock preferences (unless present) and the Dock menu.
std::expected<void, std::string> build_dock_menu(commands::AppHandle app, const std::string& dock_file);

// The handler of `mac-collapse` and `mac-minimize`; other ids are ignored. While rail docking is
// enabled both fold the main panel to its rail (Ctrl+M only when the panel has the focus);
// otherwise Ctrl+H hides the application and Ctrl+M minimises the focused window.
void on_dock_menu_action(commands::AppHandle app, std::string_view id);
// The Dock menu's item.
void on_hide_dock(commands::AppHandle app);

}  // namespace velmora::tray_menus
