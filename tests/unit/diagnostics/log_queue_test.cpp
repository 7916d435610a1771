/*
 * Drives the log's queue and its writer thread together and checks what reaches velmora.log. Each
 * fixture test makes a channel, moves the receiver into a thread running log_writer_loop and sends
 * through queue_log_event. The writer ends once the last sender is destroyed, so a test must drop
 * its senders before join(), or join() never returns. The file's final contents are read only
 * after the join, when the queue has been drained.
 */
#include <mutex>
#include <thread>

#include "diagnostics/log.hpp"
#include "log_fixture.hpp"

namespace velmora::diagnostics::testing {
namespace {

using ::velmora::diagnostics::Json;

TEST_F(LogFolder, FullQueueDropsTheNewestAndKeepsOrder) {
  auto channel = make_log_channel();
  // The queue holds 64 records and no writer is running yet, so nothing drains during this loop:
  // ids 1 to 64 fill it and id 65 is dropped. Starting the thread earlier would free places and
  // make the count vary.
  for (int i = 1; i <= 65; ++i) queue_log_event(channel.sender, "window.activation_requested", Json{{"id", i}});

  std::thread writer(log_writer_loop, std::move(channel.receiver), fixed_home());
  { LogSender gone = std::move(channel.sender); }  // the last sender leaves: the writer drains and ends
  writer.join();

  const auto written = lines(file("velmora.log"));
  ASSERT_EQ(written.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Json::parse(written[i])["context"]["id"], i + 1);
}

TEST_F(LogFolder, WriterEndsOnlyWhenEveryCopyOfTheSenderIsGone) {
  auto channel = make_log_channel();
  // Held by pointer so that the copy can be destroyed at a chosen moment, after the original
  // sender has gone.
  auto copy = std::make_unique<LogSender>(channel.sender);
  std::thread writer(log_writer_loop, std::move(channel.receiver), fixed_home());
  { LogSender first = std::move(channel.sender); }
  queue_log_event(*copy, "tray.repair_scheduled", Json::object());  // still accepted
  copy.reset();
  writer.join();
  ASSERT_EQ(lines(file("velmora.log")).size(), 1u);
}

TEST_F(LogFolder, EachRecordGoesToTheDataHomeCurrentWhenItIsWritten) {
  auto channel = make_log_channel();
  std::mutex mutex;
  // Shared with the writer thread, which reads it through the lambda below, so both sides take the
  // mutex.
  std::filesystem::path current = home_;
  std::thread writer(log_writer_loop, std::move(channel.receiver), [&] {
    std::lock_guard lock(mutex);
    return current;
  });
  queue_log_event(channel.sender, "app.session_started", Json::object());
  // The home moves while records wait in the queue: later records follow it.
  const auto moved = home_ / "moved";
  std::filesystem::create_directories(moved);
  while (lines(file("velmora.log")).empty()) std::this_thread::yield();
  {
    std::lock_guard lock(mutex);
    // The wait above has seen the first record on disk, so changing the folder now can affect the
    // second record only.
    current = moved;
  }
  queue_log_event(channel.sender, "app.quit_requested", Json::object());
  { LogSender gone = std::move(channel.sender); }
  writer.join();
  EXPECT_EQ(lines(file("velmora.log")).size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(moved / "logs" / "velmora.log"));
}

TEST(LogQueue, SendingAfterTheReceiverIsGoneIsANoOp) {
  auto channel = make_log_channel(2);
  { LogReceiver gone = std::move(channel.receiver); }
  // Ten sends exceed the capacity of two, so a sender that waited for room would hang here with
  // nobody receiving.
  for (int i = 0; i < 10; ++i) queue_log_event(channel.sender, "app.quit_requested", Json::object());
  // A default-constructed sender belongs to no channel, and sending through it must be harmless
  // too.
  LogSender unattached;
  queue_log_event(unattached, "app.quit_requested", Json::object());
}

TEST_F(LogFolder, ProducersNeverWaitForAStalledWriter) {
  auto channel = make_log_channel();
  std::thread writer;
  {
    // The lock is held to the end of this block, while all 10000 events are sent. It must be
    // released before join(), because the writer needs it to finish.
    std::unique_lock stall(log_lock());  // the writer takes one record, then blocks on the lock
    writer = std::thread(log_writer_loop, std::move(channel.receiver), fixed_home());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i) queue_log_event(channel.sender, "window.hide_to_tray", Json{{"i", i}});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  { LogSender gone = std::move(channel.sender); }
  writer.join();
  // The queue's 64 plus at most the one record the writer held while it waited.
  const auto written = lines(file("velmora.log"));
  // Both counts are valid: 65 if the writer took a record before the queue filled up, 64 if it
  // only got going after the last send.
  EXPECT_GE(written.size(), 64u);
  EXPECT_LE(written.size(), 65u);
}

}  // namespace
}  // namespace velmora::diagnostics::testing
