// The bounded many-producer, one-consumer queue behind LogSender and LogReceiver. Internal to the
// diagnostics module. All members are thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "diagnostics/log.hpp"

namespace velmora::diagnostics {

class LogQueue {
 public:
  explicit LogQueue(std::size_t capacity) : capacity_(capacity) {}

  // False (record dropped) when `capacity` records wait or the receiver is gone. Never waits
  // for room.
  bool try_push(LogRecord&& record);
  // Waits for a record; nullopt once no sender is left and nothing waits.
  std::optional<LogRecord> pop_wait();

  void add_sender();
  void remove_sender();
  void close_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<LogRecord> records_;
  const std::size_t capacity_;
  std::size_t senders_ = 0;
  bool receiver_open_ = true;
};

// One registered sender: counted on creation, uncounted on destruction (shared by the copies of a
// LogSender).
class LogSendingEnd {
 public:
  explicit LogSendingEnd(std::shared_ptr<LogQueue> queue) : queue_(std::move(queue)) { queue_->add_sender(); }
  ~LogSendingEnd() { queue_->remove_sender(); }
  LogSendingEnd(const LogSendingEnd&) = delete;
  LogSendingEnd& operator=(const LogSendingEnd&) = delete;
  LogQueue& queue() const { return *queue_; }

 private:
  std::shared_ptr<LogQueue> queue_;
};

}  // namespace velmora::diagnostics
