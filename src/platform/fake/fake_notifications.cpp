/*
 * Logs delivered notifications and withdrawn ids, and plays the desktop closing a notification by
 * calling the registered callback. Delivery is refused without being logged while the server is
 * switched off. The factory at the end puts this recorder under the real notification center, so
 * tests drive the service and inspect the recorder.
 */
#include "platform/fake/fake_notifications.hpp"

#include "platform/desktop/notification_center.hpp"

namespace velmora::platform::fake {

bool FakeNotificationDelivery::server_available() {
  std::lock_guard lock(mutex_);
  return available_;
}

std::expected<void, std::string> FakeNotificationDelivery::deliver(const Notification& notification) {
  std::lock_guard lock(mutex_);
  if (!available_) return std::unexpected(std::string(kNotificationsUnavailableText));
  delivered_.push_back(notification);
  // The notification is already logged at this point. The callback runs with mutex_ held, so it
  // must not call back into this object, or it would deadlock.
  if (close_while_delivering_ && closed_) closed_(notification.id);
  return {};
}

void FakeNotificationDelivery::withdraw(std::int32_t id) {
  std::lock_guard lock(mutex_);
  // Logs the id even if it was never delivered, and does not call the closed callback.
  withdrawn_.push_back(id);
}

void FakeNotificationDelivery::on_closed(std::function<void(std::int32_t)> closed) {
  std::lock_guard lock(mutex_);
  closed_ = std::move(closed);
}

void FakeNotificationDelivery::close_while_delivering(bool close) {
  std::lock_guard lock(mutex_);
  close_while_delivering_ = close;
}

void FakeNotificationDelivery::set_server_available(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

std::vector<Notification> FakeNotificationDelivery::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::vector<std::int32_t> FakeNotificationDelivery::withdrawn() const {
  std::lock_guard lock(mutex_);
  return withdrawn_;
}

void FakeNotificationDelivery::close(std::int32_t id) {
  // Under the lock, like the real delivery: once on_closed(nullptr) returns, no call is running.
  std::lock_guard lock(mutex_);
  if (closed_) closed_(id);
}

FakeNotifications make_fake_notifications() {
  auto delivery = std::make_shared<FakeNotificationDelivery>();
  // Passed as a copy, so the center and the returned struct share one recorder; the move below
  // comes after.
  auto service = std::make_unique<desktop::NotificationCenter>(delivery);
  return FakeNotifications{std::move(delivery), std::move(service)};
}

}  // namespace velmora::platform::fake
