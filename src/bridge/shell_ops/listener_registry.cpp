/*
 * Hands out listener ids under one mutex and takes them back; entries of closed windows are swept
 * only during an add, so size may still count them.
 */
#include "bridge/shell_ops/listener_registry.hpp"

#include <utility>

namespace velmora::bridge::shell_ops {

std::uint32_t ListenerRegistry::add(std::string window, std::string event,
                                    const std::function<bool(std::string_view)>& window_alive) {
  std::lock_guard lock(mutex_);
  if (window_alive) {
    // Runs with the mutex held, so window_alive must not call back into this registry.
    std::erase_if(listeners_, [&](const auto& entry) { return !window_alive(entry.second.window); });
  }
  // Ids wrap after 2^32 - 1 registrations; 0 and ids still in use are skipped.
  do {
    ++last_id_;
  } while (last_id_ == 0 || listeners_.contains(last_id_));
  listeners_.emplace(last_id_, Listener{std::move(window), std::move(event)});
  return last_id_;
}

bool ListenerRegistry::remove(std::string_view event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto it = listeners_.find(id);
  // An id paired with the wrong event removes nothing.
  if (it == listeners_.end() || it->second.event != event) return false;
  listeners_.erase(it);
  return true;
}

std::size_t ListenerRegistry::size() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

}  // namespace velmora::bridge::shell_ops
