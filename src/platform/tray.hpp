// Tray icons (status items): an icon with a menu, a tooltip and an optional title in the desktop's
// notification area, looked up by id.
//
// On Linux a tray icon is a StatusNotifierItem (libayatana-appindicator3). Without a tray host on
// the session bus the icon is still created and kept, only nobody shows it: `create` answers
// "not shown" and never waits for a host. What has no effect on Linux: the menu always opens on a
// click (the host decides), so `show_menu_on_left_click` is only kept; there is no template
// (monochrome) icon and status items are on every workspace anyway (both kept by the callers).
//
// Threading: every method may be called from any thread; the gtk implementation does its work on
// the main thread through the shell's runner (at most 5 s). Listeners run on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image.hpp"
#include "platform/menus.hpp"
#include "platform/status.hpp"

namespace velmora::platform {

struct TrayOptions {
  std::string id;
  std::shared_ptr<const Image> icon;  // null: the application's default window icon, if any
  std::optional<Menu> menu;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;   // text shown beside the icon, where the host shows one
  bool visible = true;
  bool show_menu_on_left_click = true;
  // The menu item (by id) the tray host's secondary activation chooses (a middle click in most
  // hosts); absent: none.
  std::optional<std::string> secondary_activate_item;
  // Folder for the icon files the tray host reads (absent: a private folder in the runtime dir).
  std::optional<std::string> icon_folder;
};

enum class MouseButton { Left, Middle, Right };

// A click on the icon itself (not on its menu, whose choices go to the Menus listeners). On Linux
// the hosts of StatusNotifierItems open the menu on a click and libayatana-appindicator reports no
// click on the icon, so the gtk implementation never sends one; the fake plays them for tests.
struct TrayEvent {
  std::string id;
  MouseButton button = MouseButton::Left;
  bool released = true;
};

using TrayListener = std::function<void(const TrayEvent&)>;

// "托盘图标不存在：" followed by the id.
inline std::string tray_missing_text(std::string_view id) { return std::string("托盘图标不存在：").append(id); }
// "托盘图标已存在：" followed by the id.
inline std::string tray_exists_text(std::string_view id) { return std::string("托盘图标已存在：").append(id); }

class Tray {
 public:
  virtual ~Tray() = default;

  // Creates the icon; fails with tray_exists_text when the id is taken. The value says whether a
  // tray host shows it now (false without a host, or when created invisible).
  virtual std::expected<bool, std::string> create(const TrayOptions& options) = 0;
  virtual bool exists(std::string_view id) const = 0;
  // Operations on an id without an icon fail with tray_missing_text.
  virtual Status remove(std::string_view id) = 0;
  virtual Status set_icon(std::string_view id, std::shared_ptr<const Image> icon) = 0;
  virtual Status set_menu(std::string_view id, std::optional<Menu> menu) = 0;
  virtual Status set_tooltip(std::string_view id, std::optional<std::string> tooltip) = 0;
  virtual Status set_title(std::string_view id, std::optional<std::string> title) = 0;
  virtual Status set_visible(std::string_view id, bool visible) = 0;
  virtual Status set_show_menu_on_left_click(std::string_view id, bool on_left) = 0;
  // nullopt: back to the private folder in the runtime dir.
  virtual Status set_icon_folder(std::string_view id, std::optional<std::string> folder) = 0;

  // True while a tray host (org.kde.StatusNotifierWatcher) is on the session bus.
  virtual bool host_available() const = 0;

  // Clicks on any icon of this service, for the life of the service.
  virtual void add_listener(TrayListener listener) = 0;
};

}  // namespace velmora::platform
