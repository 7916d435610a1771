// Tray icons on Linux: StatusNotifierItems through libayatana-appindicator3, their menus built by
// GtkMenus (so a chosen item is reported like any other menu choice).
//
// The indicator takes its picture from a file: each icon is written as a PNG into the icon folder
// (by default "velmora-tray" in the user's runtime dir, created 0700) under a new name for every
// change, because hosts cache pictures by name. Whether a tray host is present is followed
// asynchronously on the session bus (org.kde.StatusNotifierWatcher); without a host, or without a
// session bus, icons are created and kept but not shown, and nothing waits for a host.
//
// Threading: construct and destroy on the main thread (after the toolkit is up); the Tray methods
// from any thread (the work goes through the shell's main-thread runner, at most 5 s).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/menus_gtk.hpp"
#include "platform/main_loop.hpp"
#include "platform/tray.hpp"

namespace velmora::platform::gtk {

class GtkTray final : public Tray {
 public:
  GtkTray(MainLoop& main_loop, GtkMenus& menus);
  ~GtkTray() override;
  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

  std::expected<bool, std::string> create(const TrayOptions& options) override;
  bool exists(std::string_view id) const override;
  Status remove(std::string_view id) override;
  Status set_icon(std::string_view id, std::shared_ptr<const Image> icon) override;
  Status set_menu(std::string_view id, std::optional<Menu> menu) override;
  Status set_tooltip(std::string_view id, std::optional<std::string> tooltip) override;
  Status set_title(std::string_view id, std::optional<std::string> title) override;
  Status set_visible(std::string_view id, bool visible) override;
  Status set_show_menu_on_left_click(std::string_view id, bool on_left) override;
  Status set_icon_folder(std::string_view id, std::optional<std::string> folder) override;
  bool host_available() const override { return host_.load(); }
  void add_listener(TrayListener listener) override;

  struct Icon;

 private:
  // Runs `change` on the icon of that id on the main thread.
  template <class Change>
  Status on_icon(std::string_view id, Change change);
  void forget(const std::string& id);

  MainLoop& main_loop_;
  GtkMenus& menus_;
  std::atomic<bool> host_{false};
  unsigned watch_ = 0;
  unsigned long next_file_ = 1;                        // main thread
  std::map<std::string, std::unique_ptr<Icon>, std::less<>> icons_;  // main thread
  mutable std::mutex ids_mutex_;
  std::set<std::string, std::less<>> ids_;             // mirror of `icons_` for any thread
  std::vector<TrayListener> listeners_;                // kept for the interface; never called
};

}  // namespace velmora::platform::gtk
