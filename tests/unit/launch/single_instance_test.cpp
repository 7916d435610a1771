/*
 * Tests how launches that share a runtime folder agree on one running instance. The first start
 * becomes primary and serves a socket in the folder; later ones send it their arguments and
 * working directory and end up as forwarded. The tests also cover takeover after a clean end or a
 * leftover socket, a primary that cannot be reached, and malformed messages sent over a raw
 * socket. Received launches arrive on another thread, so the tests collect them in an Inbox and
 * wait there.
 */
#include "launch/single_instance.hpp"
#include "tests/support/assert_ok.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::launch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own, so neither a real instance nor another test can take the
// primary role. The short path also has to leave room for the socket name within sun_path.
class RuntimeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/velmora-si-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // Runs after the test body has returned, when the instances declared there are already
  // destroyed.
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// Collects what the running instance receives.
struct Inbox {
  // Guards received, which the serving side fills while the test waits.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<LaunchRequest> received;

  SingleInstance::Callback callback() {
    // The callback holds a pointer to this inbox, so the inbox must outlive the instance. The
    // tests declare it first, and it is therefore destroyed last.
    return [this](LaunchRequest r) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(r));
      changed.notify_all();
    };
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds within = 3s) {
    std::unique_lock lock(mutex);
    // The condition is checked before sleeping, so launches that arrived earlier count too. False
    // means that the time ran out.
    return changed.wait_for(lock, within, [&] { return received.size() >= count; });
  }
};

TEST_F(RuntimeFolder, LaterLaunchIsHandedToTheRunningInstance) {
  Inbox inbox;
  SingleInstance first(folder_);
  auto role = first.start({{"/usr/bin/velmora"}, "/"}, inbox.callback());
  ASSERT_OK(role);
  EXPECT_EQ(*role, SingleInstance::Role::primary);

  // Arguments arrive as given, including ones that are not UTF-8 (replaced, never dropped).
  LaunchRequest second_launch{{"/usr/bin/velmora", "--velmora-autostart", "名字 with space", "\xff"}, "/home/u/文档"};
  SingleInstance second(folder_);
  auto forwarded = second.start(second_launch, [](LaunchRequest) { ADD_FAILURE() << "secondary got a launch"; });
  ASSERT_OK(forwarded);
  EXPECT_EQ(*forwarded, SingleInstance::Role::forwarded);

  ASSERT_TRUE(inbox.wait_for(1));
  ASSERT_EQ(inbox.received[0].arguments.size(), 4u);
  EXPECT_EQ(inbox.received[0].arguments[1], "--velmora-autostart");
  EXPECT_EQ(inbox.received[0].arguments[2], "名字 with space");
  // The byte 0xff can never occur in UTF-8; it arrives as U+FFFD, whose encoding is these three
  // bytes.
  EXPECT_EQ(inbox.received[0].arguments[3], "\xEF\xBF\xBD");
  EXPECT_EQ(inbox.received[0].working_directory, "/home/u/文档");

  // The running instance keeps serving.
  SingleInstance third(folder_);
  // An error is mapped to primary, so a failed start fails the comparison as well.
  ASSERT_EQ(third.start({{"velmora"}, "/tmp"}, nullptr).value_or(SingleInstance::Role::primary),
            SingleInstance::Role::forwarded);
  ASSERT_TRUE(inbox.wait_for(2));
}

TEST_F(RuntimeFolder, SlowReactionDoesNotHoldUpLaterLaunches) {
  std::mutex mutex;
  std::condition_variable released_cv;
  bool released = false;
  Inbox inbox;
  SingleInstance primary(folder_);
  ASSERT_EQ(primary.start({{"velmora"}, "/"},
                          [&](LaunchRequest r) {
                            std::unique_lock lock(mutex);
                            // Waiting gives up the lock, so the test can take it later to set the
                            // flag while this reaction is stuck.
                            released_cv.wait(lock, [&] { return released; });
                            inbox.callback()(std::move(r));
                          })
                .value(),
            SingleInstance::Role::primary);

  // The first launch's reaction is stuck; the next two are still acknowledged at once.
  for (int i = 0; i < 3; ++i) {
    SingleInstance later(folder_);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(later.start({{"velmora", std::to_string(i)}, "/"}, nullptr, 1000ms).value(),
              SingleInstance::Role::forwarded);
    // The limit passed to start is 1000 ms; finishing in half of that shows that the
    // acknowledgement did not wait for the blocked reaction.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  }
  {
    // Setting the flag under the mutex keeps the reaction from checking it, missing the
    // notification and sleeping on.
    std::lock_guard lock(mutex);
    released = true;
  }
  released_cv.notify_all();
  ASSERT_TRUE(inbox.wait_for(3));
  // The launches queued behind the stuck one must come out in the order they were sent.
  EXPECT_EQ(inbox.received[0].arguments[1], "0");
  EXPECT_EQ(inbox.received[2].arguments[1], "2");
}

TEST_F(RuntimeFolder, AnInstanceThatOnlyServesWhenFirstNeverHandsItselfOver) {
  Inbox first_inbox;
  SingleInstance first(folder_);
  ASSERT_EQ(first.serve_if_first(first_inbox.callback()).value(), true);
  SingleInstance later(folder_);
  ASSERT_EQ(later.start({{"velmora", "later"}, "/"}, nullptr).value(), SingleInstance::Role::forwarded);
  ASSERT_TRUE(first_inbox.wait_for(1));

  // A second one that only serves runs on its own: the first hears nothing of it.
  SingleInstance own(folder_);
  // False means that another instance already serves. Unlike start, this call does not pass
  // anything on to it.
  ASSERT_EQ(own.serve_if_first([](LaunchRequest) { ADD_FAILURE() << "a launch reached the second"; }).value(), false);
  // Only the launch from later may have arrived. Proving that nothing more comes costs the full
  // 300 ms on each run.
  EXPECT_FALSE(first_inbox.wait_for(2, 300ms));
}

TEST_F(RuntimeFolder, NextLaunchTakesOverOnceTheRunningInstanceHasEnded) {
  {
    SingleInstance first(folder_);
    ASSERT_EQ(first.start({{"velmora"}, "/"}, nullptr).value(), SingleInstance::Role::primary);
  }
  // Destroying the primary removes its socket file, so the next start finds an empty place.
  EXPECT_FALSE(fs::exists(folder_ / "velmora.sock"));
  Inbox inbox;
  SingleInstance next(folder_);
  ASSERT_EQ(next.start({{"velmora"}, "/"}, inbox.callback()).value(), SingleInstance::Role::primary);
}

TEST_F(RuntimeFolder, StaleSocketWithoutARunningInstanceIsTakenOver) {
  // A socket file left behind by a process that crashed: bound once, nobody listening.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (folder_ / "velmora.sock").native();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the file, and closing the descriptor does not remove it. That leaves a path
    // which exists but refuses connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  ASSERT_TRUE(fs::exists(folder_ / "velmora.sock"));

  Inbox inbox;
  SingleInstance primary(folder_);
  auto role = primary.start({{"velmora"}, "/"}, inbox.callback(), 500ms);
  ASSERT_OK(role);
  EXPECT_EQ(*role, SingleInstance::Role::primary);

  SingleInstance later(folder_);
  // A primary role alone would not prove that the old file was replaced by a working socket, so a
  // real launch is sent through it.
  ASSERT_EQ(later.start({{"velmora", "again"}, "/"}, nullptr).value(), SingleInstance::Role::forwarded);
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.received[0].arguments.back(), "again");
}

TEST_F(RuntimeFolder, LockHeldButNobodyAnsweringGivesUpAfterTheWait) {
  // The lock is held (by this object) but its socket is gone: a later launch cannot deliver.
  SingleInstance holder(folder_);
  ASSERT_EQ(holder.start({{"velmora"}, "/"}, nullptr).value(), SingleInstance::Role::primary);
  fs::remove(folder_ / "velmora.sock");

  SingleInstance later(folder_);
  const auto start = std::chrono::steady_clock::now();
  auto role = later.start({{"velmora"}, "/"}, nullptr, 300ms);
  // Neither role fits: the lock rules out primary and the missing socket rules out forwarding, so
  // the result is an error.
  EXPECT_FALSE(role);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(RuntimeFolder, MalformedOrOversizedMessagesAreRefusedAndServingGoesOn) {
  Inbox inbox;
  SingleInstance primary(folder_);
  ASSERT_EQ(primary.start({{"velmora"}, "/"}, inbox.callback()).value(), SingleInstance::Role::primary);

  // Plays a raw client: sends the bytes, closes the sending side so that the server sees the end
  // of input, and returns the reply. A connection closed without an answer gives an empty string.
  auto exchange = [&](const std::string& data) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = primary.socket_path().native();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buffer[16] = {};
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  };
  EXPECT_EQ(exchange("not json\n"), "");
  // Valid JSON, but the arguments must be strings.
  EXPECT_EQ(exchange("{\"args\":[1],\"cwd\":\"/\"}\n"), "");
  EXPECT_EQ(exchange("{\"args\":[],\"cwd\":\"/\"}"), "");  // no end of line
  // The letters alone fill the whole limit, so the JSON around them takes the message over it.
  EXPECT_EQ(exchange("{\"args\":[\"" + std::string(kMaxLaunchRequestBytes, 'a') + "\"],\"cwd\":\"/\"}\n"), "");
  // The only well-formed message, sent last to show that the refused ones did not stop the server.
  EXPECT_EQ(exchange("{\"args\":[\"velmora\"],\"cwd\":\"/\"}\n"), "ok\n");
  ASSERT_TRUE(inbox.wait_for(1));
  EXPECT_EQ(inbox.received.size(), 1u);
}

TEST(SingleInstanceFolder, RuntimeDirWhenSetElseAPrivateTmpFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied into a string because the pointer from getenv may no longer be valid once the variable
  // is changed.
  std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("XDG_RUNTIME_DIR", "/run/user/somebody", 1);
  EXPECT_EQ(single_instance_folder().value(), fs::path("/run/user/somebody"));

  ::unsetenv("XDG_RUNTIME_DIR");
  auto folder = single_instance_folder();
  ASSERT_OK(folder);
  EXPECT_EQ(*folder, fs::path("/tmp/velmora-" + std::to_string(::getuid())));
  // Only the owner may read, write or enter the folder. The mask drops special bits such as
  // sticky, which are not part of this check.
  EXPECT_EQ(fs::status(*folder).permissions() & fs::perms::all, fs::perms::owner_all);

  if (restore) ::setenv("XDG_RUNTIME_DIR", restore->c_str(), 1);
}

}  // namespace
}  // namespace velmora::launch
