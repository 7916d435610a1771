// Notification operations over the notification center and a recording delivery: showing,
// scheduling, cancelling, the shown list, no server, channels and action types.
#include <thread>

#include <gtest/gtest.h>

#include "call_operation.hpp"
#include "platform/fake/fake_notifications.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::shell_system_test {
namespace {

using namespace std::chrono_literals;

// Runs the notification operations against a real center whose delivery is a recording fake, so a
// test sees both the JSON replies and what would have appeared on screen. A notification is either
// delivered at once and then listed as active, or kept as pending until its time comes. The fake
// can also act as the outside world: the user closing a notification, or the server being away.
// Scheduled ones are delivered from a timer, so tests that expect them poll with a limit instead
// of reading the record straight away.
Result fails(std::string text) { return std::unexpected(std::move(text)); }

// Wall-clock milliseconds since 1970, the unit the schedule's "at" takes. A steady clock would not
// do, as its starting point is arbitrary.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The handle borrows the service that the fake owns. The fake is declared first, so it is already
// built when the constructor body takes the pointer and is destroyed after the handle.
class NotificationOperations : public ::testing::Test {
 protected:
  NotificationOperations() { app.notifications = fake.service.get(); }

  Result call(std::string op, Json args = Json::object()) { return call_operation(app, std::move(op), std::move(args)); }

  // Waits until `count` notifications were delivered (scheduled ones arrive from the timer).
  bool delivered_within(std::size_t count, std::chrono::milliseconds limit) {
    // The limit uses the steady clock, so a change of the system time cannot stretch or cut the
    // wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    // Counts all deliveries since the test began, not just new ones; a caller must include those
    // it has already seen.
    while (fake.delivery->delivered().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  platform::fake::FakeNotifications fake = platform::fake::make_fake_notifications();
  commands::AppHandle app;
};

TEST_F(NotificationOperations, ShownNotificationsAreActiveUntilClosedOrRemoved) {
  EXPECT_EQ(call("plugin:notification|notify",
                 {{"title", "提醒"}, {"body", "交周报"}, {"icon", "dialog-information"}, {"sound", "bell"}, {"id", 7}}),
            Json(7));
  // Without an id the center assigns one: 1 here and 2 for the next, regardless of the 7 given by
  // the caller before.
  EXPECT_EQ(call("plugin:notification|show", {{"title", "无正文"}, {"silent", true}}), Json(1));
  EXPECT_EQ(call("plugin:notification|show", {{"title", "再一条"}}), Json(2));

  auto delivered = fake.delivery->delivered();
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[0].title, "提醒");
  EXPECT_EQ(delivered[0].body, "交周报");
  EXPECT_EQ(delivered[0].icon, "dialog-information");
  EXPECT_EQ(delivered[0].sound, "bell");
  EXPECT_FALSE(delivered[0].silent);
  EXPECT_TRUE(delivered[1].silent);
  EXPECT_EQ(delivered[1].body, "");

  // The list is ordered by id, not by time of showing: 7 was shown first but comes last. Icon and
  // sound appear only where they were given, while body and silent are always written.
  EXPECT_EQ(call("plugin:notification|get_active"),
            Json::parse(R"([{"id":1,"title":"无正文","body":"","silent":true},
                            {"id":2,"title":"再一条","body":"","silent":false},
                            {"id":7,"title":"提醒","body":"交周报","silent":false,"icon":"dialog-information","sound":"bell"}])"));

  fake.delivery->close(1);  // the user dismissed it
  // 99 was never shown; unknown ids are passed over without an error, and only 7 is withdrawn.
  EXPECT_EQ(call("plugin:notification|remove_active", {{"ids", {7, 99}}}), Json(nullptr));
  EXPECT_EQ(fake.delivery->withdrawn(), std::vector<std::int32_t>{7});
  EXPECT_EQ(call("plugin:notification|get_active").value().size(), 1u);
  EXPECT_EQ(call("plugin:notification|remove_all_active"), Json(nullptr));
  // Only 2 is added. Notification 1 was closed by the user, so there was nothing left to withdraw.
  EXPECT_EQ(fake.delivery->withdrawn(), (std::vector<std::int32_t>{7, 2}));
  EXPECT_EQ(call("plugin:notification|get_active"), Json::array());
}

// The close can arrive before the delivery call has returned. Listing the notification afterwards
// regardless would leave an entry that nothing ever removes.
TEST_F(NotificationOperations, ANotificationClosedWhileBeingShownIsNotActive) {
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 3}, {"title", "旧"}}), Json(3));
  fake.delivery->close_while_delivering(true);
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 4}, {"title", "x"}}), Json(4));
  // Id 3 is still listed from its first showing. Its replacement is closed during delivery, so the
  // old entry has to go too.
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 3}, {"title", "新"}}), Json(3));
  EXPECT_EQ(call("plugin:notification|get_active"), Json::array());

  // A replacement that cannot be shown leaves the one already shown listed.
  fake.delivery->close_while_delivering(false);
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 5}, {"title", "旧"}}), Json(5));
  fake.delivery->set_server_available(false);
  // The delivery fails, so the record for id 5 must not be overwritten beforehand; the old title
  // is still the one on screen.
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 5}, {"title", "新"}}), fails("unavailable"));
  EXPECT_EQ(call("plugin:notification|get_active").value().at(0)["title"], "旧");
}

TEST_F(NotificationOperations, WithoutAServerNothingIsShownAndPermissionIsDenied) {
  // Permission is not stored anywhere the user sets it: it follows whether a server is there at
  // the time of asking, so the answer flips once the server goes.
  EXPECT_EQ(call("plugin:notification|is_permission_granted"), Json(true));
  EXPECT_EQ(call("plugin:notification|request_permission"), Json("granted"));
  fake.delivery->set_server_available(false);
  EXPECT_EQ(call("plugin:notification|is_permission_granted"), Json(false));
  EXPECT_EQ(call("plugin:notification|request_permission"), Json("denied"));
  EXPECT_EQ(call("plugin:notification|check_permissions"), Json("denied"));
  EXPECT_EQ(call("plugin:notification|notify", {{"title", "x"}}), fails("unavailable"));
  EXPECT_EQ(call("plugin:notification|get_active"), Json::array());

  // No service at all.
  app.notifications = nullptr;
  // Asking for permission without a service gives a plain false, while the operations below, which
  // need the service, fail with a text.
  EXPECT_EQ(call("plugin:notification|is_permission_granted"), Json(false));
  EXPECT_EQ(call("plugin:notification|notify", {{"title", "x"}}), fails("notifications unavailable"));
  EXPECT_EQ(call("plugin:notification|get_pending"), fails("notifications unavailable"));
}

TEST_F(NotificationOperations, ScheduledNotificationsWaitForTheirTimeAndCanBeCancelled) {
  // 3,600,000 ms is one hour, far enough ahead that this one stays pending for the whole test.
  const std::int64_t later = now_ms() + 3'600'000;
  // One batch mixes four cases: an hour ahead in milliseconds, a far date as ISO text, a time
  // already past, and one due in 60 ms.
  auto ids = call("plugin:notification|batch",
                  {{"notifications",
                    {{{"id", 10}, {"title", "一小时后"}, {"schedule", {{"at", later}}}},
                     {{"id", 11}, {"title", "明年"}, {"schedule", {{"at", "2099-01-01T08:00:00.000+08:00"}}}},
                     {{"title", "马上"}, {"schedule", {{"at", "2000-01-01T00:00:00Z"}}}},  // past: shown now
                     {{"id", 12}, {"title", "很快"}, {"schedule", {{"at", now_ms() + 60}}}}}}});
  ASSERT_OK(ids);
  // Ids come back in the order of the records. The third had none and received 1.
  EXPECT_EQ(*ids, Json({10, 11, 1, 12}));
  // The past one was delivered within the call itself, so no waiting is needed to find it at index
  // 0.
  EXPECT_EQ(fake.delivery->delivered().at(0).title, "马上");

  // Two in total: the past one already counted, and the one from the timer.
  ASSERT_TRUE(delivered_within(2, 3s)) << "the notification due in 60 ms was not shown";
  EXPECT_EQ(fake.delivery->delivered().at(1).title, "很快");

  // What was shown has left the list. Times are given back as milliseconds whatever form they came
  // in: 08:00 at +08:00 is midnight UTC, hence 4070908800000.
  EXPECT_EQ(call("plugin:notification|get_pending"),
            Json::parse(R"([{"id":10,"title":"一小时后","body":"","silent":false,"schedule":{"at":)" +
                        std::to_string(later) + R"(}},
                            {"id":11,"title":"明年","body":"","silent":false,"schedule":{"at":4070908800000}}])"));
  EXPECT_EQ(call("plugin:notification|cancel", {{"ids", {10}}}), Json(nullptr));
  EXPECT_EQ(call("plugin:notification|get_pending").value().size(), 1u);
  EXPECT_EQ(call("plugin:notification|cancel_all"), Json(nullptr));
  EXPECT_EQ(call("plugin:notification|get_pending"), Json::array());

  // A cancelled notification never shows, even when its time comes.
  EXPECT_EQ(call("plugin:notification|notify", {{"id", 20}, {"title", "取消"}, {"schedule", {{"at", now_ms() + 30}}}}),
            Json(20));
  EXPECT_EQ(call("plugin:notification|cancel", {{"ids", {20}}}), Json(nullptr));
  // Waits well past the 30 ms after which the notification was due, so a cancel that failed to
  // stop the timer would show up in the count below.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(fake.delivery->delivered().size(), 2u);
}

// A batch is checked as a whole before anything is shown. In the first case "好" is a valid record,
// yet the missing title in the second refuses both.
TEST_F(NotificationOperations, BadRecordsShowNothing) {
  // Times need the T, a zone and a real month, and a schedule needs its "at". The id 3000000000 is
  // above 2147483647, the largest i32. In the last case the braces have one level fewer, so the
  // JSON library builds an object instead of an array of records, which is the "map" in the
  // message.
  const std::pair<Json, std::string> batches[] = {
      {{{"notifications", {{{"title", "好"}}, {{"body", "无标题"}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: missing field `title`"},
      {{{"notifications", {{{"title", "x"}, {"schedule", {{"at", "2026-12-17 08:00"}}}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: invalid value: string \"2026-12-17 08:00\", "
       "expected milliseconds since 1970 or an ISO-8601 time with its zone"},
      {{{"notifications", {{{"title", "x"}, {"schedule", {{"at", "2026-12-17T08:00:00"}}}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: invalid value: string \"2026-12-17T08:00:00\", "
       "expected milliseconds since 1970 or an ISO-8601 time with its zone"},
      {{{"notifications", {{{"title", "x"}, {"schedule", {{"at", "2026-13-01T08:00:00Z"}}}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: invalid value: string \"2026-13-01T08:00:00Z\", "
       "expected milliseconds since 1970 or an ISO-8601 time with its zone"},
      {{{"notifications", {{{"title", "x"}, {"schedule", Json::object()}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: missing field `at`"},
      {{{"notifications", {{{"title", "x"}, {"id", 3000000000LL}}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: invalid value: integer `3000000000`, expected i32"},
      {{{"notifications", {{"title", "x"}}}},
       "invalid args `notifications` for command `plugin:notification|batch`: invalid type: map, expected a sequence of notifications"},
  };
  for (const auto& [args, text] : batches) EXPECT_EQ(call("plugin:notification|batch", args), fails(text)) << args.dump();
  EXPECT_EQ(call("plugin:notification|notify", {{"title", "x"}, {"silent", "yes"}}),
            fails("invalid args `silent` for command `plugin:notification|notify`: invalid type: string \"yes\", expected a boolean"));
  EXPECT_EQ(call("plugin:notification|cancel", {{"ids", 5}}),
            fails("invalid args `ids` for command `plugin:notification|cancel`: invalid type: integer `5`, expected a sequence of i32"));
  // Holds for every call above together; a single valid record slipping through would appear here
  // or in the pending list.
  EXPECT_TRUE(fake.delivery->delivered().empty());
  EXPECT_EQ(call("plugin:notification|get_pending"), Json::array());
}

// The first three spell the same instant: 08:00 minus eight hours, and 23:30 plus thirty minutes,
// are both midnight UTC. Fractions count in milliseconds, so .25 adds 250 and .123456 adds 123.
// Lower-case t and z are accepted.
TEST_F(NotificationOperations, IsoTimesWithOffsetsAndFractions) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"2099-01-01T00:00:00Z", 4070908800000},
      {"2099-01-01T08:00:00+08:00", 4070908800000},
      {"2098-12-31T23:30:00-00:30", 4070908800000},
      {"2099-01-01T00:00:00.25Z", 4070908800250},
      {"2099-01-01t00:00:00.123456z", 4070908800123},
  };
  for (const auto& [text, ms] : cases) {
    // The id is the same each time, so every round replaces the pending notification and index 0
    // is the one just scheduled.
    ASSERT_OK(call("plugin:notification|notify", {{"id", 1}, {"title", "x"}, {"schedule", {{"at", text}}}}));
    EXPECT_EQ(call("plugin:notification|get_pending").value().at(0)["schedule"]["at"], ms) << text;
  }
}

TEST_F(NotificationOperations, ChannelsAndActionTypesAreKept) {
  EXPECT_EQ(call("plugin:notification|create_channel", {{"channel", {{"id", "r"}, {"name", "提醒"}, {"importance", 4}}}}),
            Json(nullptr));
  EXPECT_EQ(call("plugin:notification|create_channel", {{"channel", {{"id", "a"}, {"name", "其他"}}}}), Json(nullptr));
  // Creating a channel under an existing id replaces it whole. The importance of 4 set at first is
  // not carried over, as the list below shows.
  EXPECT_EQ(call("plugin:notification|create_channel", {{"channel", {{"id", "r"}, {"name", "提醒 2"}}}}), Json(nullptr));
  // Sorted by id, so "a" comes first although "r" was created earlier.
  EXPECT_EQ(call("plugin:notification|list_channels"),
            Json::parse(R"([{"id":"a","name":"其他"},{"id":"r","name":"提醒 2"}])"));
  EXPECT_EQ(call("plugin:notification|delete_channel", {{"id", "a"}}), Json(nullptr));
  // Deleting an unknown channel succeeds and changes nothing.
  EXPECT_EQ(call("plugin:notification|delete_channel", {{"id", "none"}}), Json(nullptr));
  EXPECT_EQ(call("plugin:notification|list_channels").value().size(), 1u);
  // The id is not converted: a number is refused even where its text would make a usable id.
  EXPECT_EQ(call("plugin:notification|create_channel", {{"channel", {{"id", 1}, {"name", "x"}}}}),
            fails("invalid args `channel` for command `plugin:notification|create_channel`: invalid type: integer `1`, expected a string"));

  EXPECT_EQ(call("plugin:notification|register_action_types", {{"types", {{{"id", "done"}}}}}), Json(nullptr));
  EXPECT_EQ(call("plugin:notification|register_action_types", {{"types", "done"}}),
            fails("invalid args `types` for command `plugin:notification|register_action_types`: invalid type: string \"done\", expected a sequence of action types"));
}

}  // namespace
}  // namespace velmora::shell_system_test
