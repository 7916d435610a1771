/*
 * Starts a child process and collects its exit status on a separate thread; the pid from
 * spawn_program is what reap_detached waits for.
 */
#include "lib/detached_program.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace velmora::lib {

std::expected<pid_t, int> spawn_program(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::unexpected(EINVAL);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp returns the error number itself, so errno is not consulted.
  const int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return std::unexpected(error);
  return child;
}

void reap_detached(pid_t child, std::function<void(bool succeeded)> then) {
  // The thread outlives this call, so it owns its copies; `then` runs on that thread.
  std::thread([child, then = std::move(then)] {
    int status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Death by a signal or a failed waitpid counts as no success.
    const bool succeeded = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (then) then(succeeded);
  }).detach();
}

}  // namespace velmora::lib
