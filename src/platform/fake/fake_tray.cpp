/*
 * Keeps tray icons in a map by id and checks create, remove and the setters against a map of
 * switched-on failures before the icons are touched. The setters share one template that finds the
 * entry and applies a small lambda to it, all under the single mutex. Clicks take another path:
 * they go straight to the registered listeners and never look at the icons.
 */
#include "platform/fake/fake_tray.hpp"

#include <utility>

namespace velmora::platform::fake {

FakeTray::FakeTray(bool host_available) : host_available_(host_available) {}

// The failure is looked up before the icon, so a switched-on failure wins even for an unknown id.
// `change` runs with the lock held and must not call back into the tray, since the mutex is not
// recursive.
template <class Change>
Status FakeTray::change(std::string_view operation, std::string_view id, Change change) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(operation); it != failures_.end()) return std::unexpected(it->second);
  auto it = icons_.find(id);
  if (it == icons_.end()) return std::unexpected(tray_missing_text(id));
  change(it->second);
  return {};
}

std::expected<bool, std::string> FakeTray::create(const TrayOptions& options) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find("create"); it != failures_.end()) return std::unexpected(it->second);
  if (icons_.contains(options.id)) return std::unexpected(tray_exists_text(options.id));
  // The icon is stored whether or not a host is present. With no host and `visible` true, create
  // succeeds with false, yet the icon exists and can be changed.
  icons_.emplace(options.id, FakeTrayIcon{options, options.visible});
  return host_available_ && options.visible;
}

bool FakeTray::exists(std::string_view id) const {
  std::lock_guard lock(mutex_);
  return icons_.contains(id);
}

Status FakeTray::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find("remove"); it != failures_.end()) return std::unexpected(it->second);
  auto it = icons_.find(id);
  if (it == icons_.end()) return std::unexpected(tray_missing_text(id));
  icons_.erase(it);
  return {};
}

Status FakeTray::set_icon(std::string_view id, std::shared_ptr<const Image> icon) {
  return change("set_icon", id, [&](FakeTrayIcon& held) { held.options.icon = std::move(icon); });
}

Status FakeTray::set_menu(std::string_view id, std::optional<Menu> menu) {
  return change("set_menu", id, [&](FakeTrayIcon& held) { held.options.menu = std::move(menu); });
}

Status FakeTray::set_tooltip(std::string_view id, std::optional<std::string> tooltip) {
  return change("set_tooltip", id, [&](FakeTrayIcon& held) { held.options.tooltip = std::move(tooltip); });
}

Status FakeTray::set_title(std::string_view id, std::optional<std::string> title) {
  return change("set_title", id, [&](FakeTrayIcon& held) { held.options.title = std::move(title); });
}

Status FakeTray::set_visible(std::string_view id, bool visible) {
  // Writes the entry's own flag; `options.visible` keeps the value given at creation.
  return change("set_visible", id, [&](FakeTrayIcon& held) { held.visible = visible; });
}

Status FakeTray::set_show_menu_on_left_click(std::string_view id, bool on_left) {
  return change("set_show_menu_on_left_click", id,
                [&](FakeTrayIcon& held) { held.options.show_menu_on_left_click = on_left; });
}

Status FakeTray::set_icon_folder(std::string_view id, std::optional<std::string> folder) {
  return change("set_icon_folder", id, [&](FakeTrayIcon& held) { held.options.icon_folder = std::move(folder); });
}

bool FakeTray::host_available() const {
  std::lock_guard lock(mutex_);
  return host_available_;
}

void FakeTray::add_listener(TrayListener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

std::optional<FakeTrayIcon> FakeTray::icon(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = icons_.find(id);
  if (it == icons_.end()) return std::nullopt;
  // A copy, so later changes or a removal do not reach what the caller holds.
  return it->second;
}

void FakeTray::set_host_available(bool available) {
  std::lock_guard lock(mutex_);
  host_available_ = available;
}

void FakeTray::click(std::string id, MouseButton button) {
  // Listeners are copied under the lock and called after it is released, so a listener may call
  // tray methods without deadlock.
  std::vector<TrayListener> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = listeners_;
  }
  const TrayEvent event{std::move(id), button, true};
  for (const auto& listener : listeners) listener(event);
}

void FakeTray::fail(std::string operation, std::string text) {
  std::lock_guard lock(mutex_);
  // A second call for the same operation replaces its text.
  failures_.insert_or_assign(std::move(operation), std::move(text));
}

void FakeTray::clear_failure(std::string_view operation) {
  std::lock_guard lock(mutex_);
  if (auto it = failures_.find(operation); it != failures_.end()) failures_.erase(it);
}

}  // namespace velmora::platform::fake
