/*
 * Makes one process per folder the primary and passes later launches to it over a Unix socket. The
 * process that gets the file lock is primary: it binds the socket and runs two threads, a listener
 * that reads and acknowledges requests and a deliverer that takes them from a queue and calls the
 * callback. A process that does not get the lock connects, sends its arguments as one JSON line
 * and waits for the acknowledgement. The lock alone decides the role, so a leftover socket file
 * does not, and the destructor stops both threads before it releases the lock.
 */
#include "launch/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "lib/json_reader.hpp"

namespace velmora::launch {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kAck = "ok\n";
// A connected peer that sends nothing holds the listener at most this long.
constexpr auto kPeerTimeout = std::chrono::milliseconds(2000);
constexpr auto kRetryPause = std::chrono::milliseconds(20);

std::string errno_text(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void set_timeout(int fd, int option, std::chrono::milliseconds wait) {
  // A timeval of zero would mean no timeout at all, so anything shorter is raised to 1 ms. For
  // 2500 ms the split is 2 s and 500000 us.
  if (wait.count() < 1) wait = std::chrono::milliseconds(1);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(wait.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == ::getuid();
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The path needs its terminating NUL inside sun_path: with the 108 bytes of Linux, a path of 107
  // fits and one of 108 is refused rather than cut.
  if (text.size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return addr;
}

// send may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a closed
// peer into an error return instead of SIGPIPE, which would end the process by default.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads up to and including the first '\n'; nullopt on time-out, error, early end or overflow.
std::optional<std::string> read_line(int fd, std::size_t limit) {
  std::string line;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
    auto newline = line.find('\n');
    if (newline != std::string::npos) {
      // The limit counts the newline: with 64, a text of 63 bytes plus newline passes. Bytes
      // received after the newline are dropped, so a connection carries one line.
      if (newline + 1 > limit) return std::nullopt;
      line.resize(newline + 1);
      return line;
    }
    if (line.size() > limit) return std::nullopt;
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

// dump escapes a newline inside an argument, so the only raw one is the terminator read_line looks
// for. Arguments need not be valid UTF-8; the replace handler puts U+FFFD for bad bytes where the
// default one would throw.
std::string encode_launch_request(const LaunchRequest& request) {
  Json line = {{"args", request.arguments}, {"cwd", request.working_directory}};
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<LaunchRequest> decode_launch_request(std::string_view line) {
  auto read = lib::read_json(line);
  if (!read || !read->is_object()) return std::nullopt;
  const Json& value = *read;
  auto args = value.find("args");
  auto cwd = value.find("cwd");
  if (args == value.end() || !args->is_array() || cwd == value.end() || !cwd->is_string()) return std::nullopt;
  LaunchRequest request;
  for (const Json& a : *args) {
    if (!a.is_string()) return std::nullopt;
    request.arguments.push_back(a.get<std::string>());
  }
  request.working_directory = cwd->get<std::string>();
  return request;
}

std::expected<std::filesystem::path, std::string> single_instance_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime);

  std::filesystem::path folder = "/tmp/velmora-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text("mkdir " + folder.native()));
  // /tmp is shared: the folder must be a real folder (not a link) owned by us and closed to others.
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(errno_text("lstat " + folder.native()));
  // Any permission bit for group or others refuses the folder: 0700 passes, 0750 does not, since
  // 0750 & 077 is 050.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    return std::unexpected("unsafe single-instance folder " + folder.native());
  }
  return folder;
}

SingleInstance::SingleInstance(std::filesystem::path folder)
    : folder_(std::move(folder)), lock_path_(folder_ / "velmora.lock"), socket_path_(folder_ / "velmora.sock") {}

SingleInstance::~SingleInstance() {
  // The listener is stopped first because it fills the queue, so nothing is added once the
  // deliverer is told to stop. Writing to the eventfd wakes its poll, which has no timeout.
  if (listener_.joinable()) {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
    listener_.join();
  }
  if (deliverer_.joinable()) {
    {
      // Set under the mutex so that the deliverer cannot test its condition, miss the change and
      // then sleep through the notification.
      std::lock_guard lock(queue_mutex_);
      stopping_ = true;
    }
    queue_changed_.notify_all();
    deliverer_.join();
  }
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    // Still ours: nobody else binds the path while we hold the lock.
    ::unlink(socket_path_.c_str());
  }
  if (wake_fd_ >= 0) ::close(wake_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

// Answers true when this process is primary and false when it did not get the lock. The callback
// comes by reference and is moved only once the lock is held, so start can offer the same one on
// each round.
std::expected<bool, std::string> SingleInstance::become_primary(Callback& on_second_launch) {
  if (lock_fd_ < 0) {
    lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) return std::unexpected(errno_text("open " + lock_path_.native()));
  }
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return std::unexpected(errno_text("flock " + lock_path_.native()));
    return false;
  }
  callback_ = std::move(on_second_launch);
  if (auto listening = listen(); !listening) return std::unexpected(listening.error());
  return true;
}

std::expected<SingleInstance::Role, std::string> SingleInstance::start(const LaunchRequest& self,
                                                                        Callback on_second_launch,
                                                                        std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    auto primary = become_primary(on_second_launch);
    if (!primary) return std::unexpected(primary.error());
    if (*primary) return Role::primary;

    // Another instance holds the lock; it may still be about to listen, or about to end.
    auto forwarded = forward(self, until);
    if (!forwarded) return std::unexpected(forwarded.error());
    if (*forwarded == Forward::delivered) return Role::forwarded;
    // Checked after an attempt, so even a wait of 0 tries once to lock and once to forward.
    if (Clock::now() >= until) return std::unexpected("the running instance does not answer on " + socket_path_.native());
    std::this_thread::sleep_for(kRetryPause);
  }
}

std::expected<bool, std::string> SingleInstance::serve_if_first(Callback on_second_launch) {
  return become_primary(on_second_launch);
}

std::expected<SingleInstance::Forward, std::string> SingleInstance::forward(const LaunchRequest& self,
                                                                             Clock::time_point until) {
  auto addr = socket_address(socket_path_);
  if (!addr) return std::unexpected("socket path too long: " + socket_path_.native());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::unexpected(errno_text("socket"));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    // No socket file yet, a socket nobody listens on, or a full backlog: each can pass, so start
    // tries again.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) return Forward::nobody_listening;
    return std::unexpected(errno_text("connect " + socket_path_.native()));
  }
  // Our arguments go only to a process of our own user.
  if (!peer_is_us(fd.get())) return std::unexpected("the single-instance socket belongs to another user");
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  // Near the deadline the running instance still gets 2000 ms to answer, so start can last longer
  // than its wait.
  if (remaining < kPeerTimeout) remaining = kPeerTimeout;
  set_timeout(fd.get(), SO_SNDTIMEO, remaining);
  set_timeout(fd.get(), SO_RCVTIMEO, remaining);
  // A broken send is retried, while a missing acknowledgement is an error: by then the request may
  // have been accepted, and sending it again could deliver it twice.
  if (!send_all(fd.get(), encode_launch_request(self))) return Forward::nobody_listening;
  auto ack = read_line(fd.get(), 64);
  if (!ack) return std::unexpected("the running instance did not acknowledge the launch");
  if (*ack != kAck) return std::unexpected("the running instance refused the launch");
  return Forward::delivered;
}

std::expected<void, std::string> SingleInstance::listen() {
  auto addr = socket_address(socket_path_);
  if (!addr) return std::unexpected("socket path too long: " + socket_path_.native());
  // Whatever socket file is there was left by an instance that no longer holds the lock.
  if (::unlink(socket_path_.c_str()) != 0 && errno != ENOENT) return std::unexpected(errno_text("unlink " + socket_path_.native()));
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::unexpected(errno_text("socket"));
  // bind creates the socket file with the umask applied, so 077 keeps it to our user. The umask
  // belongs to the whole process and is put back at once.
  const mode_t old_mask = ::umask(077);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
  ::umask(old_mask);
  if (bound != 0) return std::unexpected(errno_text("bind " + socket_path_.native()));
  if (::listen(fd.get(), 16) != 0) return std::unexpected(errno_text("listen"));
  Fd wake(::eventfd(0, EFD_CLOEXEC));
  if (wake.get() < 0) return std::unexpected(errno_text("eventfd"));
  // Until here an early return closes both descriptors through Fd. The members must be set before
  // the threads start, since serve reads them.
  listen_fd_ = fd.release();
  wake_fd_ = wake.release();
  deliverer_ = std::thread([this] { deliver(); });
  listener_ = std::thread([this] { serve(); });
  return {};
}

void SingleInstance::serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake-up is looked at first, so a pending connection does not delay the shutdown.
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve_one(connection);
  }
}

// Runs on the listener thread, one connection at a time, hence the timeouts. A peer of another
// user, an unreadable line or a bad request is closed without an answer, which the sender sees as
// a missing acknowledgement.
void SingleInstance::serve_one(int connection) {
  std::optional<LaunchRequest> request;
  {
    Fd fd(connection);
    if (!peer_is_us(fd.get())) return;
    set_timeout(fd.get(), SO_RCVTIMEO, kPeerTimeout);
    set_timeout(fd.get(), SO_SNDTIMEO, kPeerTimeout);
    auto line = read_line(fd.get(), kMaxLaunchRequestBytes);
    if (!line) return;
    request = decode_launch_request(*line);
    if (!request) return;
    send_all(fd.get(), kAck);
  }
  // After the acknowledgement, so the later launch can end while we react.
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(*request));
  }
  queue_changed_.notify_one();
}

void SingleInstance::deliver() {
  for (;;) {
    LaunchRequest request;
    {
      std::unique_lock lock(queue_mutex_);
      queue_changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;  // launches still queued at the end are dropped
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    // The callback runs without the mutex, so a slow one delays later deliveries but not the
    // listener's acknowledgements.
    if (!callback_) continue;
    try {
      callback_(std::move(request));
    } catch (...) {
      // A failing reaction to one launch must not end the single-instance service.
    }
  }
}

}  // namespace velmora::launch
