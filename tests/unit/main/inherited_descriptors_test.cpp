// Descriptors left open by whoever starts the program are closed before it does anything.
#include "main/inherited_descriptors.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace velmora::app_main {
namespace {

namespace fs = std::filesystem;

// Descriptors a starter leaves open (no close-on-exec), at low and high numbers.
std::set<int> leave_descriptors_open() {
  std::set<int> opened;
  int fds[2];
  if (::pipe(fds) == 0) opened.insert({fds[0], fds[1]});
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) opened.insert({fds[0], fds[1]});
  const int file = ::open("/dev/null", O_RDONLY);
  for (const int high : {100, 500}) {
    if (::dup2(file, high) == high) opened.insert(high);
  }
  opened.insert(file);
  return opened;
}

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(InheritedDescriptors, EveryOneAboveStandardErrorIsClosedAndTheStandardOnesStay) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"close_range", &close_inherited_descriptors},
      {"one by one", &close_inherited_descriptors_one_by_one},
  };
  for (const auto& [name, close_them] : ways) {
    // In a child of its own: the test program's own descriptors must survive.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto opened = leave_descriptors_open();
      if (opened.size() < 7) ::_exit(2);
      close_them();
      for (int fd = 3; fd < 1024; ++fd) {
        if (is_open(fd)) ::_exit(3);
      }
      ::_exit(is_open(0) && is_open(1) && is_open(2) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << name << " (2: could not open, 3: one left open, 4: standard closed)";
  }
}

#ifdef VELMORA_PROGRAM
// Descriptors of `pid` above standard error, by number.
std::set<int> open_above_standard(pid_t pid) {
  std::set<int> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd > 2) found.insert(fd);
  }
  return found;
}

// The program started with a recovery parent that is still running waits for it before anything
// else; by then nothing its starter left open may still be open in it.
TEST(InheritedDescriptors, VelmoraClosesThemAtStart) {
  char pattern[] = "/tmp/velmora-fds-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;

  const pid_t waited_for = ::fork();
  ASSERT_GE(waited_for, 0);
  if (waited_for == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    if (leave_descriptors_open().size() < 7) ::_exit(2);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
      ::setenv(name, root.c_str(), 1);
    }
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string parent = std::to_string(waited_for);
    ::execl(VELMORA_PROGRAM, VELMORA_PROGRAM, "--velmora-recovery-parent", parent.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }

  const fs::path exe = fs::path("/proc") / std::to_string(program) / "exe";
  std::set<int> left;
  bool started = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    started = fs::equivalent(fs::read_symlink(exe, error), VELMORA_PROGRAM, error);
    left = open_above_standard(program);
    if (started && left.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int status = 0;
  const bool still_waiting = ::waitpid(program, &status, WNOHANG) == 0;
  ::kill(program, SIGKILL);
  ::kill(waited_for, SIGKILL);
  ::waitpid(program, &status, 0);
  ::waitpid(waited_for, &status, 0);
  fs::remove_all(root);

  EXPECT_TRUE(started);
  EXPECT_TRUE(still_waiting) << "velmora ended instead of waiting for its recovery parent";
  std::string numbers;
  for (const int fd : left) numbers += std::to_string(fd) + " ";
  EXPECT_TRUE(left.empty()) << "still open: " << numbers;
}
#endif

}  // namespace
}  // namespace velmora::app_main
