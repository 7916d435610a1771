// Bookkeeping of the listeners pages register with the shell (page events and application
// events). Delivery does not depend on it: a page hears events through the listeners of its own
// bridge script. The shell answers each registration with an id and forgets it on removal, so a
// page can pair the two; entries of windows that are gone are dropped when new ones come.
//
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora::bridge::shell_ops {

class ListenerRegistry {
 public:
  // Registers a listener of `event` for the page of window `window`; returns its id (never 0).
  // First drops the entries of windows for which `window_alive` answers false.
  std::uint32_t add(std::string window, std::string event,
                    const std::function<bool(std::string_view)>& window_alive);
  // Removes the listener of that id when it listens to `event`; false when there is none.
  bool remove(std::string_view event, std::uint32_t id);
  std::size_t size() const;

 private:
  struct Listener {
    std::string window;
    std::string event;
  };
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Listener> listeners_;
  std::uint32_t last_id_ = 0;
};

}  // namespace velmora::bridge::shell_ops
