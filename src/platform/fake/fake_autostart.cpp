/*
 * Holds the login switch as a flag with a change counter beside it; a set failure text is returned
 * before either is touched, so a failed call leaves both as they were.
 */
#include "platform/fake/fake_autostart.hpp"

namespace velmora::platform::fake {

std::expected<void, std::string> FakeAutostart::enable() {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  enabled_ = true;
  // Counts successful calls, not transitions: enabling twice in a row gives 2.
  ++changes_;
  return {};
}

std::expected<void, std::string> FakeAutostart::disable() {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  enabled_ = false;
  ++changes_;
  return {};
}

std::expected<bool, std::string> FakeAutostart::is_enabled() const {
  std::lock_guard lock(mutex_);
  if (failure_) return std::unexpected(*failure_);
  return enabled_;
}

void FakeAutostart::fail_with(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(text);
}

int FakeAutostart::changes() const {
  std::lock_guard lock(mutex_);
  return changes_;
}

}  // namespace velmora::platform::fake
