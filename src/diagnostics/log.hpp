// The diagnostics log: event name + JSON context, one compact JSON line per record with keys in
// ascending byte order ({"at","context","event"}), appended to logs/velmora.log of a data home and
// rotated at 524,288 bytes into velmora.log.1 .. velmora.log.3.
//
// Two ways in:
//  - write_log_line: direct, on the caller's thread, under the process-wide log lock;
//  - queue_log_event: into a bounded queue (64 records) drained by one writer thread; never blocks,
//    drops the record when the queue is full or the writer is gone.
// Logging never reports a failure and never retries. No secret, token, password or note text may
// be put into a context.
//
// Threading: every function may be called from any thread. LogSender is copyable and shared by
// many producers; LogReceiver belongs to the one writer thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::diagnostics {

using Json = nlohmann::json;

inline constexpr std::uintmax_t kRotateAtBytes = 524288;
inline constexpr std::size_t kLogQueueCapacity = 64;

// The process-wide lock that serialises every touch of the log files (writers and readers).
std::mutex& log_lock();

// Appends one line to <data_home>/logs/velmora.log, rotating first when the file is at least
// kRotateAtBytes. `context` must be an object (a non-object is logged as {}). The folder is made
// 0700 and the file 0600; a link in the place of either is not followed and the line is lost.
void write_log_line(const std::filesystem::path& data_home, std::string_view event, Json context);

// The line as written, without the trailing "\n" (exposed for tests).
std::string format_log_line(std::string_view at, std::string_view event, const Json& context);

struct LogRecord {
  std::string event;
  Json context;
};

class LogQueue;
class LogSendingEnd;

// The sending end of the log queue; copyable, shared by many producers. The queue counts one
// sender for a LogSender and all its copies; when the last copy is gone the writer's wait ends.
class LogSender {
 public:
  LogSender() = default;
  explicit LogSender(std::shared_ptr<LogQueue> queue);
  // Queues without waiting; drops the record when 64 are waiting or the receiver is gone.
  void send(std::string_view event, Json context) const;

 private:
  std::shared_ptr<LogSendingEnd> end_;
};

// The receiving end, owned by the writer thread. Its destruction makes every later send a drop.
class LogReceiver {
 public:
  explicit LogReceiver(std::shared_ptr<LogQueue> queue) : queue_(std::move(queue)) {}
  ~LogReceiver();
  LogReceiver(LogReceiver&&) = default;
  // Waits for the next record; nullopt once every sender is gone and the queue is empty.
  std::optional<LogRecord> receive();

 private:
  std::shared_ptr<LogQueue> queue_;
};

struct LogChannel {
  LogSender sender;
  LogReceiver receiver;
};

LogChannel make_log_channel(std::size_t capacity = kLogQueueCapacity);

inline void queue_log_event(const LogSender& sender, std::string_view event, Json context) {
  sender.send(event, std::move(context));
}

// Where records go: asked again for every record, so that after a move of the data home nothing is
// written into (and nothing recreates) the old one.
using DataHomeSource = std::function<std::filesystem::path()>;

// Body of the writer thread: writes every received record to the current data home until no sender
// is left.
void log_writer_loop(LogReceiver receiver, DataHomeSource data_home);

}  // namespace velmora::diagnostics
