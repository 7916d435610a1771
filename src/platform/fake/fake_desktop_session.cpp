/*
 * Plays global hotkeys and the font list from memory. A registration passes three gates in order,
 * the switched-on failure, the taken set and the already-registered map, and only then stores its
 * handler under the hotkey's id. Unregistering erases that entry, and a simulated key press looks
 * it up and runs it. Fonts are returned from a replaceable list unless a failure text is set.
 */
#include "platform/fake/fake_desktop_session.hpp"

namespace velmora::platform::fake {

// Takes no lock itself: callers already hold mutex_, which is not recursive. A failure stored
// without an id matches every hotkey; one stored for "A" lets "B" through.
std::optional<std::string> FakeGlobalShortcuts::failure(std::string_view operation, const std::string& id) const {
  auto it = failures_.find(operation);
  if (it == failures_.end() || (it->second.id && *it->second.id != id)) return std::nullopt;
  return it->second.text;
}

Status FakeGlobalShortcuts::register_hotkey(const GlobalHotkey& hotkey, std::function<void()> pressed) {
  const std::string id = hotkey.id();
  std::lock_guard lock(mutex_);
  if (auto text = failure("register_hotkey", id)) return std::unexpected(*text);
  if (taken_.contains(id)) return std::unexpected(std::string(kTakenText) + "：" + id);
  if (registered_.contains(id)) return std::unexpected("快捷键已注册：" + id);
  registered_.emplace(id, std::move(pressed));
  return {};
}

Status FakeGlobalShortcuts::unregister_hotkey(const GlobalHotkey& hotkey) {
  const std::string id = hotkey.id();
  std::lock_guard lock(mutex_);
  if (auto text = failure("unregister_hotkey", id)) return std::unexpected(*text);
  if (registered_.erase(id) == 0) return std::unexpected("快捷键未注册：" + id);
  return {};
}

bool FakeGlobalShortcuts::is_registered(const GlobalHotkey& hotkey) const {
  std::lock_guard lock(mutex_);
  return registered_.contains(hotkey.id());
}

void FakeGlobalShortcuts::take(std::string hotkey_id) {
  std::lock_guard lock(mutex_);
  // Affects later registrations only; a hotkey already registered under this id stays registered
  // and can still be pressed.
  taken_.insert(std::move(hotkey_id));
}

void FakeGlobalShortcuts::fail(std::string operation, std::string text, std::optional<std::string> hotkey_id) {
  std::lock_guard lock(mutex_);
  // One entry per operation: failing "register_hotkey" for "A" and then for "B" leaves only "B"
  // failing.
  failures_.insert_or_assign(std::move(operation), Failure{std::move(text), std::move(hotkey_id)});
}

void FakeGlobalShortcuts::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::vector<std::string> FakeGlobalShortcuts::registered() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  for (const auto& [id, pressed] : registered_) ids.push_back(id);
  return ids;
}

bool FakeGlobalShortcuts::press(const std::string& hotkey_id) {
  std::function<void()> pressed;
  {
    std::lock_guard lock(mutex_);
    auto it = registered_.find(hotkey_id);
    if (it == registered_.end()) return false;
    // Copied so the handler runs after the lock is released; it may then register or unregister
    // hotkeys, even its own, without deadlock.
    pressed = it->second;
  }
  if (pressed) pressed();
  return true;
}

std::expected<std::vector<std::string>, std::string> FakeSystemFonts::font_families() {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  return families_;
}

void FakeSystemFonts::set_families(std::vector<std::string> families) {
  std::lock_guard lock(mutex_);
  families_ = std::move(families);
}

void FakeSystemFonts::fail_with(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

}  // namespace velmora::platform::fake
