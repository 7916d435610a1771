/*
 * Records popups in a list and keeps installed menus in a separate holder, while choices go to the
 * activation reporter built on the same shell. The three menu operations first look for a
 * switched-on failure; the popup and window-menu ones then check that the window exists, if there
 * is a shell. Nothing is recorded or installed when a check fails.
 */
#include "platform/fake/fake_menus.hpp"

#include <utility>

namespace velmora::platform::fake {

FakeMenus::FakeMenus(Shell* shell) : shell_(shell), activations_(shell) {}

// Locks mutex_ itself, so it must be called before the caller takes that lock, as popup does.
std::optional<std::string> FakeMenus::failure(std::string_view operation) const {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

void FakeMenus::add_listener(MenuListener listener) { activations_.add(std::move(listener)); }

Status FakeMenus::popup(const Menu& menu, std::string_view label, std::optional<Point> at) {
  if (auto text = failure("popup")) return std::unexpected(*text);
  // Without a shell any label is accepted, which lets menus be tested with no windows.
  if (shell_ != nullptr && !shell_->window_exists(label)) return std::unexpected(window_missing_text(label));
  std::lock_guard lock(mutex_);
  popups_.push_back(Popup{menu, std::string(label), at});
  return {};
}

Status FakeMenus::set_app_menu(std::optional<Menu> menu) {
  if (auto text = failure("set_app_menu")) return std::unexpected(*text);
  installed_.set_app(std::move(menu));
  return {};
}

Status FakeMenus::set_window_menu(std::string_view label, std::optional<Menu> menu) {
  if (auto text = failure("set_window_menu")) return std::unexpected(*text);
  if (shell_ != nullptr && !shell_->window_exists(label)) return std::unexpected(window_missing_text(label));
  installed_.set_window(label, std::move(menu));
  return {};
}

std::optional<Menu> FakeMenus::app_menu() const { return installed_.app(); }

std::vector<FakeMenus::Popup> FakeMenus::popups() const {
  std::lock_guard lock(mutex_);
  return popups_;
}

std::optional<Menu> FakeMenus::window_menu(std::string_view label) const { return installed_.window(label); }

// The id is not looked up in any popped-up or installed menu, so a choice can be reported for an
// item that was never shown.
void FakeMenus::choose(std::string id, std::optional<bool> checked) {
  activations_.report(MenuActivation{std::move(id), checked});
}

void FakeMenus::fail(std::string operation, std::string text) {
  std::lock_guard lock(mutex_);
  failures_.insert_or_assign(std::move(operation), std::move(text));
}

void FakeMenus::clear_failure(std::string_view operation) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(operation); it != failures_.end()) failures_.erase(it);
}

}  // namespace velmora::platform::fake
