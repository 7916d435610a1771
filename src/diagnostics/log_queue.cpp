/*
 * Hands log records from many senders to one receiver through a capped deque under a single mutex.
 * LogSender::send ignores the result of try_push, so a record that finds no room is lost silently.
 * The sender count ends the reading side: after the last LogSendingEnd goes, pop_wait still hands
 * out what is queued, then returns nullopt, which ends log_writer_loop.
 */
#include "diagnostics/log_queue.hpp"

namespace velmora::diagnostics {

bool LogQueue::try_push(LogRecord&& record) {
  {
    std::lock_guard lock(mutex_);
    if (!receiver_open_ || records_.size() >= capacity_) return false;
    records_.push_back(std::move(record));
  }
  // Signalled after the mutex is released, so the woken receiver does not run straight into a held
  // lock.
  ready_.notify_one();
  return true;
}

std::optional<LogRecord> LogQueue::pop_wait() {
  std::unique_lock lock(mutex_);
  // Zero senders counts as finished, even before the first one registers. make_log_channel
  // therefore builds the LogSender, which registers, ahead of the LogReceiver.
  ready_.wait(lock, [&] { return !records_.empty() || senders_ == 0; });
  if (records_.empty()) return std::nullopt;
  LogRecord record = std::move(records_.front());
  records_.pop_front();
  return record;
}

void LogQueue::add_sender() {
  std::lock_guard lock(mutex_);
  ++senders_;
}

void LogQueue::remove_sender() {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    last = --senders_ == 0;
  }
  if (last) ready_.notify_all();
}

void LogQueue::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_open_ = false;
  records_.clear();
}

LogSender::LogSender(std::shared_ptr<LogQueue> queue)
    : end_(queue ? std::make_shared<LogSendingEnd>(std::move(queue)) : nullptr) {}

void LogSender::send(std::string_view event, Json context) const {
  if (!end_) return;
  end_->queue().try_push(LogRecord{std::string(event), std::move(context)});
}

LogReceiver::~LogReceiver() {
  if (queue_) queue_->close_receiver();
}

std::optional<LogRecord> LogReceiver::receive() {
  if (!queue_) return std::nullopt;
  return queue_->pop_wait();
}

LogChannel make_log_channel(std::size_t capacity) {
  auto queue = std::make_shared<LogQueue>(capacity);
  return LogChannel{LogSender(queue), LogReceiver(queue)};
}

void log_writer_loop(LogReceiver receiver, DataHomeSource data_home) {
  while (auto record = receiver.receive()) {
    write_log_line(data_home(), record->event, std::move(record->context));
  }
}

}  // namespace velmora::diagnostics
