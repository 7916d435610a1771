// An in-memory menu service for tests and the headless harness: it records the menus popped up
// and installed, and `choose` plays the user picking an item (reported like the real service: a
// "menu-event" to the pages through the shell, then the listeners). Failures are switched on by
// operation name, as with the fake shell.
//
// Threading: every method may be called from any thread (one lock). Listeners run on the thread
// that calls `choose`.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/menus.hpp"
#include "platform/shell.hpp"

namespace velmora::platform::fake {

class FakeMenus final : public Menus {
 public:
  struct Popup {
    Menu menu;
    std::string label;
    std::optional<Point> at;
  };

  // With a shell, popups need a window of that label and choices reach the pages.
  explicit FakeMenus(Shell* shell = nullptr);

  void add_listener(MenuListener listener) override;
  Status popup(const Menu& menu, std::string_view label, std::optional<Point> at) override;
  Status set_app_menu(std::optional<Menu> menu) override;
  Status set_window_menu(std::string_view label, std::optional<Menu> menu) override;
  std::optional<Menu> app_menu() const override;

  // --- for tests and the harness ---
  std::vector<Popup> popups() const;
  std::optional<Menu> window_menu(std::string_view label) const;
  // The user picks the item `id`; `checked` is a check item's new state.
  void choose(std::string id, std::optional<bool> checked = std::nullopt);
  // From now on the operation of that name ("popup", "set_app_menu", "set_window_menu") fails
  // with `text`.
  void fail(std::string operation, std::string text);
  void clear_failure(std::string_view operation);

 private:
  std::optional<std::string> failure(std::string_view operation) const;

  Shell* shell_;
  MenuActivations activations_;
  mutable std::mutex mutex_;
  std::vector<Popup> popups_;
  InstalledMenus installed_;
  std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace velmora::platform::fake
