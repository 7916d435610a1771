#include "credential_client/helper_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <ctime>

#include "platform/keychain.hpp"

extern char** environ;

namespace velmora::credential_client {
namespace {

using Clock = std::chrono::steady_clock;

struct Fd {
  int fd = -1;
  ~Fd() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.fd = fds[0];
  write_end.fd = fds[1];
  return true;
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// A write to a pipe whose reader is gone must fail with EPIPE, not end the whole program: SIGPIPE
// is blocked for this thread around the write and a signal it raised is consumed.
ssize_t write_without_sigpipe(int fd, const void* data, std::size_t size) {
  sigset_t pipe_only, previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  const ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !was_pending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return n;
}

}  // namespace

HelperOutcome run_helper_process(const std::string& program, std::span<const std::uint8_t> input,
                                 std::chrono::milliseconds limit) {
  HelperOutcome outcome;
  Fd in_read, in_write, out_read, out_write;
  if (!make_pipe(in_read, in_write) || !make_pipe(out_read, out_write)) return outcome;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_read.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_write.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  in_read.close_now();
  out_write.close_now();
  if (spawned != 0) return outcome;

  const auto deadline = Clock::now() + limit;
  // Writing and reading share one loop so a helper that answers before reading everything cannot
  // block us on a full pipe. A helper that closes its input early makes the write fail with EPIPE.
  ::fcntl(in_write.fd, F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) in_write.close_now();
  bool failed = false;
  std::uint8_t buffer[4096];
  while (out_read.fd >= 0) {
    pollfd fds[2] = {{out_read.fd, POLLIN, 0}, {in_write.fd, POLLOUT, 0}};
    const int count = in_write.fd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {  // deadline reached (or poll broke): the helper is not waited on any longer
      kill_and_reap(pid);
      platform::clear_secret(outcome.output);
      outcome.end = ready == 0 ? HelperOutcome::End::timed_out : HelperOutcome::End::failed;
      return outcome;
    }
    if (count == 2 && fds[1].revents != 0) {
      if (fds[1].revents & (POLLERR | POLLHUP)) {
        failed = true;
        in_write.close_now();
      } else {
        const ssize_t n = write_without_sigpipe(in_write.fd, input.data() + written, input.size() - written);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
          failed = true;
          in_write.close_now();
        } else if (n > 0) {
          written += static_cast<std::size_t>(n);
          if (written == input.size()) in_write.close_now();
        }
      }
      if (failed) break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = ::read(out_read.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        out_read.close_now();
      } else {
        outcome.output.insert(outcome.output.end(), buffer, buffer + n);
      }
    }
  }
  explicit_bzero(buffer, sizeof buffer);
  if (failed || written != input.size()) {
    kill_and_reap(pid);
    platform::clear_secret(outcome.output);
    return outcome;
  }

  // Output closed: the helper is ending. Its exit still counts against the deadline.
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      platform::clear_secret(outcome.output);
      return outcome;
    }
    if (remaining_ms(deadline) == 0) {
      kill_and_reap(pid);
      platform::clear_secret(outcome.output);
      outcome.end = HelperOutcome::End::timed_out;
      return outcome;
    }
    ::usleep(1000);
  }
  outcome.end = HelperOutcome::End::exited;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace velmora::credential_client
