/*
 * Keeps two lists by id under one lock: notifications waiting for their time and notifications
 * being shown. `show` either files a notification as pending or delivers it at once; the timer
 * thread takes the earliest pending one when it is due and delivers it by the same path. An entry
 * leaves the shown list when delivery fails, the desktop reports it closed, or the caller removes
 * it. Calls into the delivery are made without the lock, because its closing callback takes that
 * lock itself.
 */
#include "platform/desktop/notification_center.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace velmora::platform::desktop {

// The callback captures `this`, so the destructor has to unregister it.
NotificationCenter::NotificationCenter(std::shared_ptr<NotificationDelivery> delivery)
    : delivery_(std::move(delivery)), timer_([this] { run_timers(); }) {
  // The desktop may close a shown notification itself (the user dismissed it, it expired).
  delivery_->on_closed([this](std::int32_t id) {
    std::lock_guard lock(mutex_);
    active_.erase(id);
  });
}

// The callback is unregistered first, while the members it uses still exist. `stopping_` is set
// under the lock so the timer thread cannot miss it between testing the flag and starting to wait;
// the join then keeps the members alive until that thread has left.
NotificationCenter::~NotificationCenter() {
  delivery_->on_closed(nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  timer_.join();
}

bool NotificationCenter::permission_granted() { return delivery_->server_available(); }

// Delivers with the lock released and undoes the listing on failure: an earlier notification of
// the same id is put back, otherwise the entry is removed.
std::expected<void, std::string> NotificationCenter::deliver_now(const Notification& notification) {
  // Listed before it is delivered: the desktop may close it again before `deliver` returns, and
  // that closing must find it.
  std::optional<Notification> replaced;
  {
    std::lock_guard lock(mutex_);
    if (auto it = active_.find(notification.id); it != active_.end()) replaced = it->second;
    active_[notification.id] = notification;
  }
  auto delivered = delivery_->deliver(notification);
  if (!delivered) {
    std::lock_guard lock(mutex_);
    if (replaced) {
      active_[notification.id] = std::move(*replaced);
    } else {
      active_.erase(notification.id);
    }
  }
  return delivered;
}

std::expected<std::int32_t, std::string> NotificationCenter::show(Notification notification) {
  {
    std::lock_guard lock(mutex_);
    // Id 0 asks for one to be assigned. With 1 pending and 2 shown, a fresh centre gives 3.
    if (notification.id == 0) {
      // Ids given here skip those in use, so a page's own ids are never taken over.
      while (next_id_ == 0 || pending_.contains(next_id_) || active_.contains(next_id_)) {
        next_id_ = next_id_ == std::numeric_limits<std::int32_t>::max() ? 1 : next_id_ + 1;
      }
      notification.id = next_id_++;
    }
    // A notification of the same id replaces the one pending.
    pending_.erase(notification.id);
    // Without a time, or with one already reached, the notification is delivered on the caller's
    // thread. Only entries with a time enter `pending_`, which `run_timers` relies on when it
    // dereferences `at`.
    if (notification.at && *notification.at > std::chrono::system_clock::now()) {
      const std::int32_t id = notification.id;
      pending_.emplace(id, std::move(notification));
      // The new entry may be due before the one the timer thread is sleeping for.
      wake_.notify_all();
      return id;
    }
  }
  const std::int32_t id = notification.id;
  auto delivered = deliver_now(notification);
  if (!delivered) return std::unexpected(std::move(delivered.error()));
  return id;
}

void NotificationCenter::run_timers() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The map is ordered by id, not by time, so the earliest entry has to be searched for on each
    // round.
    auto first = std::min_element(pending_.begin(), pending_.end(),
                                  [](const auto& a, const auto& b) { return *a.second.at < *b.second.at; });
    if (first == pending_.end()) {
      wake_.wait(lock);
      continue;
    }
    // Copied, because the entry can be cancelled while the wait has released the lock.
    const auto due = *first->second.at;
    if (due > std::chrono::system_clock::now()) {
      wake_.wait_until(lock, due);
      // The loop starts over after a wake, whether it came from the clock, a change to the list or
      // nothing at all, so a stale choice is never delivered.
      continue;
    }
    // Taken out before unlocking: the iterator is not used once other threads can change the map,
    // and the same entry cannot be picked twice.
    Notification notification = std::move(first->second);
    pending_.erase(first);
    lock.unlock();
    // A notification that cannot be shown at its time (no server) is dropped: there is nobody to
    // tell, and showing it late would be wrong.
    (void)deliver_now(notification);
    lock.lock();
  }
}

// Touches pending entries only; what is already shown is left to `remove_active`. The wake makes
// the timer thread choose its next entry again.
void NotificationCenter::cancel(const std::vector<std::int32_t>& ids) {
  std::lock_guard lock(mutex_);
  for (auto id : ids) pending_.erase(id);
  wake_.notify_all();
}

void NotificationCenter::cancel_all() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  wake_.notify_all();
}

std::vector<Notification> NotificationCenter::pending() const {
  std::lock_guard lock(mutex_);
  std::vector<Notification> out;
  for (const auto& [id, n] : pending_) out.push_back(n);
  return out;
}

std::vector<Notification> NotificationCenter::active() const {
  std::lock_guard lock(mutex_);
  std::vector<Notification> out;
  for (const auto& [id, n] : active_) out.push_back(n);
  return out;
}

void NotificationCenter::remove_active(const std::vector<std::int32_t>& ids) {
  std::vector<std::int32_t> shown;
  {
    std::lock_guard lock(mutex_);
    for (auto id : ids) {
      // Ids that are not listed, or are repeated in `ids`, erase nothing and so are not withdrawn.
      if (active_.erase(id) > 0) shown.push_back(id);
    }
  }
  for (auto id : shown) delivery_->withdraw(id);
}

void NotificationCenter::remove_all_active() {
  std::vector<std::int32_t> shown;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, n] : active_) shown.push_back(id);
    active_.clear();
  }
  for (auto id : shown) delivery_->withdraw(id);
}

void NotificationCenter::create_channel(NotificationChannel channel) {
  std::lock_guard lock(mutex_);
  // Copied before the call, since the same call moves the channel that holds it. A channel with a
  // known id is replaced.
  auto id = channel.id;
  channels_.insert_or_assign(std::move(id), std::move(channel));
}

void NotificationCenter::delete_channel(const std::string& id) {
  std::lock_guard lock(mutex_);
  channels_.erase(id);
}

std::vector<NotificationChannel> NotificationCenter::channels() const {
  std::lock_guard lock(mutex_);
  std::vector<NotificationChannel> out;
  for (const auto& [id, c] : channels_) out.push_back(c);
  return out;
}

void NotificationCenter::register_action_types(nlohmann::json types) {
  std::lock_guard lock(mutex_);
  action_types_ = std::move(types);
}

nlohmann::json NotificationCenter::action_types() const {
  std::lock_guard lock(mutex_);
  return action_types_;
}

}  // namespace velmora::platform::desktop
