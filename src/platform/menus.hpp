// Menus as the desktop shows them: a plain menu model (items with ids, texts, accelerators, icons,
// enabled and checked states, submenus) and the service that pops menus up, installs them as the
// application's or a window's menu and reports the items the user chooses.
//
// The model is data: callers keep and change their own copies and hand the service a complete menu
// each time (a tray icon's menu is handed over again after a change). No GTK type appears here.
//
// Threading: every method may be called from any thread; the gtk implementation does its work on
// the main thread through the shell's runner (at most 5 s). Listeners run on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image.hpp"
#include "platform/events.hpp"
#include "platform/geometry.hpp"
#include "platform/status.hpp"

namespace velmora::platform {

// A key combination shown beside an item. `text` is the form it was given in ("CmdOrCtrl+Shift+N");
// `key` is one lower-case character or a key name ("f5", "space", "enter", "up", ...).
// On Linux the command key ("Cmd", "CmdOrCtrl") is the Control key.
struct Accelerator {
  std::string text;
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  std::string key;
};

enum class MenuItemKind { Normal, Check, Separator, Submenu };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Normal;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;  // check items only
  std::optional<Accelerator> accelerator;
  std::shared_ptr<const Image> icon;  // null: no icon
  std::vector<MenuItem> items;        // submenus only
};

struct Menu {
  std::vector<MenuItem> items;
};

// One choice of the user: the item's id and, for a check item, its state after the choice.
struct MenuActivation {
  std::string id;
  std::optional<bool> checked;
};

using MenuListener = std::function<void(const MenuActivation&)>;

// The event pages receive when an item of any menu is chosen; the payload is the item's id.
inline constexpr std::string_view kMenuEvent = "menu-event";

class Menus {
 public:
  virtual ~Menus() = default;

  // Listens to the choices made in every menu this service shows (popups, installed menus and the
  // menus of tray icons), for the life of the service.
  virtual void add_listener(MenuListener listener) = 0;

  // Pops `menu` up over the window of `label`: at `at` (window coordinates) or at the pointer.
  // Returns once the menu is shown; the choice, if any, comes later through the listeners.
  virtual Status popup(const Menu& menu, std::string_view label, std::optional<Point> at) = 0;

  // The menu installed for the application, and for one window (nullopt removes it). On Linux the
  // windows are frameless and have no menu bar: the menu is kept as the installed one and is not
  // drawn.
  virtual Status set_app_menu(std::optional<Menu> menu) = 0;
  virtual Status set_window_menu(std::string_view label, std::optional<Menu> menu) = 0;
  virtual std::optional<Menu> app_menu() const = 0;
};

// The listener list every implementation keeps, and the one way a choice is reported: to the pages
// as kMenuEvent (when there are pages to tell), then to each listener in registration order.
class MenuActivations {
 public:
  explicit MenuActivations(Events* events) : events_(events) {}

  void add(MenuListener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::make_shared<MenuListener>(std::move(listener)));
  }

  void report(const MenuActivation& activation) const {
    if (events_ != nullptr) events_->emit_all(kMenuEvent, Json(activation.id));
    std::vector<std::shared_ptr<MenuListener>> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = listeners_;
    }
    // Called outside the lock: a listener may add another listener.
    for (const auto& listener : listeners) (*listener)(activation);
  }

 private:
  Events* events_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<MenuListener>> listeners_;
};

// The menus installed for the application and per window label, as every implementation keeps
// them (Linux draws none of them: the windows have no menu bar).
class InstalledMenus {
 public:
  void set_app(std::optional<Menu> menu) {
    std::lock_guard lock(mutex_);
    app_ = std::move(menu);
  }
  void set_window(std::string_view label, std::optional<Menu> menu) {
    std::lock_guard lock(mutex_);
    if (menu) {
      windows_.insert_or_assign(std::string(label), std::move(*menu));
    } else if (auto it = windows_.find(label); it != windows_.end()) {
      windows_.erase(it);
    }
  }
  std::optional<Menu> app() const {
    std::lock_guard lock(mutex_);
    return app_;
  }
  std::optional<Menu> window(std::string_view label) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Menu> app_;
  std::map<std::string, Menu, std::less<>> windows_;
};

}  // namespace velmora::platform
