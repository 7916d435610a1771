// Single instance: one running `velmora` per user. The first launch takes an exclusive flock on
// "velmora.lock" in the user's runtime folder and listens on the Unix socket "velmora.sock"
// beside it; a later launch finds the lock taken, sends its arguments and working directory to
// the running one as one JSON line, waits for a short acknowledgement and ends. The running one
// accepts only peers of its own user (SO_PEERCRED) and bounded messages.
//
// Works before any display or event loop exists. Threading: `start` and the destructor on one
// thread; the callback runs on a thread of its own, one launch at a time in arrival order, so a
// slow callback never delays the acknowledgement of the next launch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora::launch {

// What a later launch hands to the running instance.
struct LaunchRequest {
  std::vector<std::string> arguments;  // program path first
  std::string working_directory;
};

inline constexpr std::size_t kMaxLaunchRequestBytes = 64 * 1024;

// One JSON line: {"args":[...],"cwd":"..."} + "\n". Bytes that are not UTF-8 are replaced.
std::string encode_launch_request(const LaunchRequest& request);
// nullopt for anything but an object with a string array "args" and a string "cwd".
std::optional<LaunchRequest> decode_launch_request(std::string_view line);

// The folder of the lock and socket: $XDG_RUNTIME_DIR when it is set to an absolute path,
// otherwise /tmp/velmora-<uid>, created 0700 and refused unless it is a real folder of ours that
// nobody else may enter.
std::expected<std::filesystem::path, std::string> single_instance_folder();

class SingleInstance {
 public:
  using Callback = std::function<void(LaunchRequest)>;
  enum class Role { primary, forwarded };

  explicit SingleInstance(std::filesystem::path folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Becomes the running instance (then `on_second_launch` receives every later launch until this
  // object is destroyed) or forwards `self` to the running one. Gives up after `wait` when the
  // lock stays taken and nobody answers on the socket.
  std::expected<Role, std::string> start(const LaunchRequest& self, Callback on_second_launch,
                                         std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
  // Becomes the running instance, as `start` does, when no other one holds the lock; otherwise
  // answers false and leaves the running one alone (nothing is forwarded to it).
  std::expected<bool, std::string> serve_if_first(Callback on_second_launch);

  const std::filesystem::path& socket_path() const { return socket_path_; }

 private:
  enum class Forward { delivered, nobody_listening };
  // True once this object holds the lock and listens; false while another instance holds it.
  std::expected<bool, std::string> become_primary(Callback& on_second_launch);
  std::expected<Forward, std::string> forward(const LaunchRequest& self,
                                              std::chrono::steady_clock::time_point until);
  std::expected<void, std::string> listen();
  void serve();
  void serve_one(int connection);
  void deliver();

  std::filesystem::path folder_;
  std::filesystem::path lock_path_;
  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  Callback callback_;
  std::thread listener_;

  std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<LaunchRequest> queue_;
  bool stopping_ = false;
  std::thread deliverer_;
};

}  // namespace velmora::launch
