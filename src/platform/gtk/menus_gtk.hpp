// The menu service on GTK: popups over the application's windows (GtkMenu at the pointer or at a
// point of the window), the installed application and window menus, and the GtkMenu widgets that
// tray icons show. A chosen item is reported once, to the pages and the listeners (menus.hpp).
//
// The windows are frameless and draw no menu bar, so an installed menu is kept (and handed back by
// `app_menu`) without being drawn.
//
// Threading: construct and destroy on the main thread; the Menus methods from any thread (widget
// work goes through the shell's main-thread runner); `build_menu` on the main thread only.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/menus.hpp"
#include "platform/shell.hpp"

typedef struct _GtkWidget GtkWidget;

namespace velmora::platform::gtk {

// The object data key under which each item widget built by GtkMenus carries its item's id.
inline constexpr const char* kMenuItemIdKey = "velmora-menu-item-id";

class GtkMenus final : public Menus {
 public:
  explicit GtkMenus(Shell& shell);
  ~GtkMenus() override;
  GtkMenus(const GtkMenus&) = delete;
  GtkMenus& operator=(const GtkMenus&) = delete;

  void add_listener(MenuListener listener) override;
  Status popup(const Menu& menu, std::string_view label, std::optional<Point> at) override;
  Status set_app_menu(std::optional<Menu> menu) override;
  Status set_window_menu(std::string_view label, std::optional<Menu> menu) override;
  std::optional<Menu> app_menu() const override;

  // A new GtkMenu (floating reference) for `menu` whose items report to this service. Main thread.
  GtkWidget* build_menu(const Menu& menu);

  // Reports a choice (called by the item widgets). Main thread.
  void report(const MenuActivation& activation) const { activations_.report(activation); }

 private:
  Shell& shell_;
  MenuActivations activations_;
  InstalledMenus installed_;
  unsigned snooper_ = 0;  // the application menu's accelerators; main thread
};

}  // namespace velmora::platform::gtk
