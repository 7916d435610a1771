// The notification service over a desktop delivery: gives ids, holds scheduled notifications
// until their time on a timer thread of its own, and keeps the list of shown notifications, the
// channels and the action types.
//
// Threading: every method may be called from any thread (one lock; the delivery is called outside
// it). The destructor stops the timer thread; pending notifications are then dropped unshown.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/notifications.hpp"

namespace velmora::platform::desktop {

class NotificationCenter final : public Notifications {
 public:
  explicit NotificationCenter(std::shared_ptr<NotificationDelivery> delivery);
  ~NotificationCenter() override;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  bool permission_granted() override;
  std::expected<std::int32_t, std::string> show(Notification notification) override;
  void cancel(const std::vector<std::int32_t>& ids) override;
  void cancel_all() override;
  std::vector<Notification> pending() const override;
  std::vector<Notification> active() const override;
  void remove_active(const std::vector<std::int32_t>& ids) override;
  void remove_all_active() override;
  void create_channel(NotificationChannel channel) override;
  void delete_channel(const std::string& id) override;
  std::vector<NotificationChannel> channels() const override;
  void register_action_types(nlohmann::json types) override;

  nlohmann::json action_types() const;

 private:
  std::expected<void, std::string> deliver_now(const Notification& notification);
  void run_timers();

  std::shared_ptr<NotificationDelivery> delivery_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::int32_t next_id_ = 1;
  std::map<std::int32_t, Notification> pending_;
  std::map<std::int32_t, Notification> active_;
  std::map<std::string, NotificationChannel> channels_;
  nlohmann::json action_types_ = nlohmann::json::array();
  std::thread timer_;  // last: starts after everything it uses exists
};

}  // namespace velmora::platform::desktop
