// A notification delivery that records what it was given, with a switch for the notification
// server being there or not. Put under platform::desktop::NotificationCenter for the whole
// service (see `make_fake_notifications`).
//
// Threading: any thread (one lock; the closed callback runs under it).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/notifications.hpp"

namespace velmora::platform::fake {

class FakeNotificationDelivery final : public NotificationDelivery {
 public:
  bool server_available() override;
  std::expected<void, std::string> deliver(const Notification& notification) override;
  void withdraw(std::int32_t id) override;
  void on_closed(std::function<void(std::int32_t id)> closed) override;

  void set_server_available(bool available);
  std::vector<Notification> delivered() const;
  std::vector<std::int32_t> withdrawn() const;
  // The desktop closes a shown notification.
  void close(std::int32_t id);
  // The desktop closes every notification while it is being delivered (before `deliver` returns).
  void close_while_delivering(bool close);

 private:
  mutable std::mutex mutex_;
  bool available_ = true;
  bool close_while_delivering_ = false;
  std::vector<Notification> delivered_;
  std::vector<std::int32_t> withdrawn_;
  std::function<void(std::int32_t)> closed_;
};

// The notification service over a recording delivery.
struct FakeNotifications {
  std::shared_ptr<FakeNotificationDelivery> delivery;
  std::unique_ptr<Notifications> service;
};
FakeNotifications make_fake_notifications();

}  // namespace velmora::platform::fake
