// System notifications as the modules see it.
//
// `Notifications` is the service pages reach: show now or at a time (timers in this process),
// cancel what is pending, list and withdraw what is shown, and keep channels and action types
// (kept as given: the Linux desktop has neither, but pages may register and list them).
// `NotificationDelivery` is the desktop's part underneath (libnotify in platform/gtk, a recorder in
// platform/fake); the one implementation of `Notifications` is platform/desktop's center.
//
// Without a notification server every delivery fails with kNotificationsUnavailableText and the
// permission answers are "denied"/false; nothing waits longer than the delivery's own bound.
//
// Threading: every method of both classes may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::platform {

inline constexpr std::string_view kNotificationsUnavailableText = "unavailable";

struct Notification {
  std::int32_t id = 0;
  std::string title;
  std::string body;
  std::optional<std::string> icon;   // an icon name or an absolute file path
  std::optional<std::string> sound;  // a sound name of the desktop's sound theme
  bool silent = false;
  // Absent: show now. Otherwise held until then (a time already past shows at once).
  std::optional<std::chrono::system_clock::time_point> at;
};

// A notification channel, kept as the page described it; `id` identifies it.
struct NotificationChannel {
  std::string id;
  nlohmann::json description;
};

class NotificationDelivery {
 public:
  virtual ~NotificationDelivery() = default;

  // Whether a notification server answers; bounded in time, false when it does not answer.
  virtual bool server_available() = 0;
  // Shows it; fails with kNotificationsUnavailableText when no server takes it in time.
  virtual std::expected<void, std::string> deliver(const Notification& notification) = 0;
  // Takes a shown notification off the screen; unknown ids are ignored.
  virtual void withdraw(std::int32_t id) = 0;
  // `closed(id)` is called (from any thread) when the desktop closed a shown notification.
  virtual void on_closed(std::function<void(std::int32_t id)> closed) = 0;
};

class Notifications {
 public:
  virtual ~Notifications() = default;

  virtual bool permission_granted() = 0;
  // Shows it now, or keeps it pending until its time. Without an id (0) one is given; returns it.
  virtual std::expected<std::int32_t, std::string> show(Notification notification) = 0;
  // Pending notifications of these ids are dropped; unknown ids are ignored.
  virtual void cancel(const std::vector<std::int32_t>& ids) = 0;
  virtual void cancel_all() = 0;
  virtual std::vector<Notification> pending() const = 0;
  // Shown and not yet closed or withdrawn.
  virtual std::vector<Notification> active() const = 0;
  virtual void remove_active(const std::vector<std::int32_t>& ids) = 0;
  virtual void remove_all_active() = 0;

  // A channel of the same id is replaced.
  virtual void create_channel(NotificationChannel channel) = 0;
  virtual void delete_channel(const std::string& id) = 0;
  virtual std::vector<NotificationChannel> channels() const = 0;
  virtual void register_action_types(nlohmann::json types) = 0;
};

}  // namespace velmora::platform
