// Notification delivery through libnotify (the freedesktop notification server on the session
// bus). Every libnotify call runs on a thread of its own with its own GLib main context, which
// also receives the server's "closed" signals; callers wait for an answer at most
// kNotificationWait and treat silence as "unavailable", so a missing or stuck server costs that
// long at most and never blocks the main thread or the command thread.
//
// Threading: every method from any thread. The destructor waits briefly for the delivery thread
// and leaves it to finish on its own when it is stuck in a bus call.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/notifications.hpp"

namespace velmora::platform::gtk {

inline constexpr std::chrono::milliseconds kNotificationWait{2000};

class LibnotifyDelivery final : public NotificationDelivery {
 public:
  // `application_name` is what the server shows as the sender.
  explicit LibnotifyDelivery(std::string application_name);
  ~LibnotifyDelivery() override;
  LibnotifyDelivery(const LibnotifyDelivery&) = delete;
  LibnotifyDelivery& operator=(const LibnotifyDelivery&) = delete;

  bool server_available() override;
  std::expected<void, std::string> deliver(const Notification& notification) override;
  void withdraw(std::int32_t id) override;
  void on_closed(std::function<void(std::int32_t id)> closed) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora::platform::gtk
