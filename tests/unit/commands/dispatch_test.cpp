// Matching, argument reading and replies of the dispatcher, over a small table shaped like the
// application's own commands.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/runtime.hpp"

namespace velmora::commands {
namespace {

// Empty types that serve only as keys for state lookup. The fixture registers the first two;
// NeverManaged is left out so that its lookup fails.
struct WindowPolicy {};
struct Lifecycle {};
struct NeverManaged {};

// Collects the replies of one call.
struct Replies {
  // Replies to asynchronous commands arrive on a worker thread while the test thread may be
  // counting, so both vectors are changed under this lock.
  std::mutex mutex;
  std::vector<Result> results;
  std::vector<std::thread::id> threads;

  // The returned function holds a pointer to this object, so the object has to outlive every call
  // it was handed to; tests with asynchronous calls therefore wait for the runtime before leaving
  // scope.
  std::function<void(Result)> channel() {
    return [this](Result r) {
      std::lock_guard lock(mutex);
      results.push_back(std::move(r));
      // Stored at the same index as its result, which lets a test tell which thread delivered
      // which reply.
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return results.size();
  }
};

// Gives each test a fresh table, state registry and runtime. The bodies registered in the
// constructor bump counters in the fixture, so a test can prove that a failed argument kept a body
// from running.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    states.manage(std::make_shared<WindowPolicy>());
    states.manage(std::make_shared<Lifecycle>());
    // The handle holds plain pointers to fixture members, so it is usable only while the fixture
    // lives.
    app = AppHandle{nullptr, &states, &runtime};

    table.add(
        "show_os_notification", Run::Sync,
        [this](std::string title, std::string body, std::optional<bool> silent) -> Result {
          ++bodies_run;
          // An absent silent is echoed as null, which makes the optional's state visible in the
          // reply.
          return Json{{"title", title}, {"body", body}, {"silent", silent ? Json(*silent) : Json(nullptr)}};
        },
        arg::String{"title"}, arg::String{"body"}, arg::Optional{arg::Boolean{"silent"}});
    table.add(
        "hide_main", Run::Sync,
        [this](std::shared_ptr<WindowPolicy>, std::optional<bool> animate) -> Result {
          ++bodies_run;
          // Returns the string "absent" rather than null for a missing value, so an unset optional
          // cannot be mistaken for an empty reply.
          return animate ? Json(*animate) : Json("absent");
        },
        arg::State<WindowPolicy>{"state"}, arg::Optional{arg::Boolean{"animate"}});
    table.add(
        "set_autostart", Run::Sync, [this](bool enabled) -> VoidResult {
          ++bodies_run;
          // An empty VoidResult reaches the caller as JSON null; the error branch below shows that
          // a body's own text is passed on without the "invalid args" wrapping.
          if (enabled) return {};
          return std::unexpected(std::string("开机启动设置失败"));
        },
        arg::Boolean{"enabled"});
    table.add(
        "acknowledge_main_activation", Run::Sync,
        [this](std::shared_ptr<Lifecycle>, std::uint64_t id) -> Result {
          ++bodies_run;
          return Json(id);
        },
        arg::State<Lifecycle>{"state"}, arg::U64{"id"});
    // Three arguments; the third counts how often it is read.
    table.add(
        "dock_window", Run::Sync,
        [this](std::string, double, Json) -> VoidResult {
          ++bodies_run;
          return {};
        },
        arg::String{"label"}, arg::Number{"width"},
        arg::Record<Json>{"third", [this](const Json& v) -> std::expected<Json, std::string> {
                            ++third_reads;
                            return v;
                          }});
    // Takes no payload argument: its value comes from the invocation's window, whatever keys the
    // payload has.
    table.add(
        "widget_label", Run::Sync, [](CallingWindow w) -> Result { return Json(w.label); }, arg::Window{});
    table.add(
        "needs_unmanaged", Run::Sync, [](std::shared_ptr<NeverManaged>) -> VoidResult { return {}; },
        arg::State<NeverManaged>{"store"});
    // The only asynchronous command of the fixture. Its reader notes the thread it runs on, so
    // tests can tell reading during dispatch from reading inside the task.
    table.add(
        "save_snapshot", Run::Async,
        [this](Json snapshot) -> Result {
          ++bodies_run;
          return snapshot;
        },
        arg::Record<Json>{"snapshot", [this](const Json& v) -> std::expected<Json, std::string> {
                            read_thread = std::this_thread::get_id();
                            if (!v.is_object()) return std::unexpected(invalid_type(v, "struct AppSnapshot"));
                            return v;
                          }});
    // Needs a readable x, otherwise the argument failure would be reported and the throw never
    // reached.
    table.add(
        "throwing", Run::Sync, [](std::string) -> VoidResult { throw std::runtime_error("boom"); },
        arg::String{"x"});
  }

  // Dispatches and, for asynchronous commands, waits for the task; returns the single reply.
  Result call(std::string name, Json args, std::optional<std::string> label = std::string("main")) {
    // The Replies object is local, yet the channel points to it; wait_idle below keeps it alive
    // until an asynchronous task has replied.
    Replies replies;
    Invocation inv;
    inv.command = std::move(name);
    // Passing nullopt leaves the window unset, which stands for a caller that is not a window.
    if (label) inv.window = CallingWindow{*label};
    inv.payload = std::move(args);
    inv.app = app;
    inv.reply = replies.channel();
    EXPECT_TRUE(table.dispatch(std::move(inv)));
    runtime.wait_idle();
    // Checked on each call made through this helper, so a command that answers twice or not at all
    // fails in whichever test uses it.
    EXPECT_EQ(replies.count(), 1u) << "exactly one reply";
    return replies.results.empty() ? Result(std::unexpected("no reply")) : replies.results.front();
  }

  // Members are destroyed in reverse order, so the runtime goes before the states its tasks may
  // use.
  StateRegistry states;
  Runtime runtime{2, 2};
  AppHandle app;
  CommandTable table;
  // Atomic because save_snapshot raises it from a worker thread while the tests read it from their
  // own.
  std::atomic<int> bodies_run{0};
  std::atomic<int> third_reads{0};
  std::thread::id read_thread;
};

// Lookup has no trimming, case folding or prefix matching. A miss returns false, sends no reply
// and leaves the invocation as it was, so the caller can still answer it.
TEST_F(DispatchTest, NamesMatchExactlyOrNotAtAll) {
  const char* unknown[] = {
      "Show_os_notification", "show_os_notification ", " hide_main", "hide_mai", "hide_main_", "",
      "cloud_sync_cycle", "cloud_sync_refresh_policy", "cloud_sync_resolve", "cloud_sync_restore_version",
      "cloud_sync_status", "cloud_sync_toggle", "cloud_sync_wait", "calendar_desktop_drag",
      "request_calendar_desktop_frame",
  };
  for (const char* name : unknown) {
    Replies replies;
    Invocation inv{name, CallingWindow{"main"}, Json::object(), app, replies.channel()};
    // std::move is only a cast here; the checks that follow rely on dispatch not taking the
    // contents when the name is unknown.
    EXPECT_FALSE(table.dispatch(std::move(inv))) << name;
    // Left untouched for the bridge to answer.
    EXPECT_EQ(inv.command, name);
    EXPECT_TRUE(static_cast<bool>(inv.reply));
    runtime.wait_idle();
    EXPECT_EQ(replies.count(), 0u) << name;
  }
  // The explicit length 10 keeps the NUL after the nine letters of hide_main. A comparison that
  // stopped at the NUL would wrongly match the command.
  std::string with_nul("hide_main\0", 10);
  Invocation inv{with_nul, CallingWindow{"main"}, Json::object(), app, [](Result) {}};
  EXPECT_FALSE(table.dispatch(std::move(inv)));
  EXPECT_EQ(command_not_found_text("Hide_main"), "Command Hide_main not found");
  EXPECT_EQ(bodies_run, 0);
}

// Three sources of failure share one reply channel: argument errors wrapped with key and command,
// an unmanaged state with its own sentence, and the text a body returns.
TEST_F(DispatchTest, ArgumentFailuresAreRepliedWithFixedTexts) {
  struct Case {
    const char* name;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"show_os_notification", "{}",
       "invalid args `title` for command `show_os_notification`: command show_os_notification missing required key title"},
      {"show_os_notification", R"({"title":null,"body":"b"})",
       "invalid args `title` for command `show_os_notification`: invalid type: null, expected a string"},
      {"show_os_notification", R"({"title":"t","body":"b","silent":"yes"})",
       R"(invalid args `silent` for command `show_os_notification`: invalid type: string "yes", expected a boolean)"},
      {"set_autostart", R"({"enabled":"true"})",
       R"(invalid args `enabled` for command `set_autostart`: invalid type: string "true", expected a boolean)"},
      {"acknowledge_main_activation", R"({"id":1.5})",
       "invalid args `id` for command `acknowledge_main_activation`: invalid type: floating point `1.5`, expected u64"},
      {"acknowledge_main_activation", R"({"id":-5})",
       "invalid args `id` for command `acknowledge_main_activation`: invalid value: integer `-5`, expected u64"},
      {"needs_unmanaged", "{}",
       "state not managed for field `store` on command `needs_unmanaged`. You must call `.manage()` before using "
       "this command"},
      {"set_autostart", R"({"enabled":false})", "开机启动设置失败"},
  };
  // Texts are compared whole, since the caller receives them as they are.
  for (const auto& c : cases) {
    auto r = call(c.name, Json::parse(c.args));
    ASSERT_FALSE(r.has_value()) << c.name << " " << c.args;
    EXPECT_EQ(r.error(), c.error);
  }
  // The other rows fail while arguments are read, before any body is entered; the last row reads
  // its false correctly and fails inside the body.
  EXPECT_EQ(bodies_run, 1) << "only the failing body of set_autostart ran";
}

// Null and a missing key both leave an optional unset, while a required argument rejects null.
// Keys are case sensitive: "Title" does not replace "title".
TEST_F(DispatchTest, ValuesReadAsDeclared) {
  EXPECT_EQ(call("acknowledge_main_activation", R"({"id":7})"_json).value(), Json(7));
  EXPECT_EQ(call("hide_main", Json::object()).value(), Json("absent"));
  EXPECT_EQ(call("hide_main", R"({"animate":null})"_json).value(), Json("absent"));
  EXPECT_EQ(call("hide_main", R"({"animate":true})"_json).value(), Json(true));
  EXPECT_EQ(call("set_autostart", R"({"enabled":true})"_json).value(), Json(nullptr));
  // Extra members are ignored.
  EXPECT_EQ(call("show_os_notification", R"({"title":"t","body":"b","extra":[1],"Title":5})"_json).value(),
            R"({"title":"t","body":"b","silent":null})"_json);
}

// Arguments are read in the order of their declaration. Here label reads well, width fails, and
// third is not touched, so its counter stays 0 until the second call, where width is the number 3.
TEST_F(DispatchTest, FirstFailureStopsReading) {
  auto r = call("dock_window", R"({"label":"main","width":"wide","third":1})"_json);
  EXPECT_EQ(r.error(), R"(invalid args `width` for command `dock_window`: invalid type: string "wide", expected f64)");
  EXPECT_EQ(third_reads, 0);
  EXPECT_EQ(bodies_run, 0);
  EXPECT_TRUE(call("dock_window", R"({"label":"main","width":3,"third":1})"_json).has_value());
  EXPECT_EQ(third_reads, 1);
}

// Both payload kinds fail on the first key asked for, but the bytes payload gets a different text
// from a payload that merely lacks the key.
TEST_F(DispatchTest, PayloadsWithoutKeys) {
  // A payload that is not an object has no keys; raw bytes fail with their own text.
  EXPECT_EQ(call("set_autostart", Json::array({true})).error(),
            "invalid args `enabled` for command `set_autostart`: command set_autostart missing required key enabled");
  Replies replies;
  Invocation inv{"set_autostart", CallingWindow{"main"}, RawBytes{{1, 2}}, app, replies.channel()};
  ASSERT_TRUE(table.dispatch(std::move(inv)));
  ASSERT_EQ(replies.count(), 1u);
  EXPECT_EQ(replies.results[0].error(),
            "invalid args `enabled` for command `set_autostart`: command set_autostart expected a value for key "
            "enabled but the IPC call used a bytes payload");
}

// The payload's label is ignored, so a caller cannot pass itself off as another window. Without a
// window in the invocation the argument fails with a text that names neither key nor command.
TEST_F(DispatchTest, CallingWindowComesFromTheInvocation) {
  EXPECT_EQ(call("widget_label", R"({"label":"spoofed"})"_json, "note-42").value(), Json("note-42"));
  EXPECT_EQ(call("widget_label", Json::object(), std::nullopt).error(), "current webview is not a WebviewWindow");
}

// The exception's what() text becomes the error as it stands, and dispatch returns normally
// instead of letting it escape.
TEST_F(DispatchTest, ExceptionsBecomeTheCallsFailure) {
  EXPECT_EQ(call("throwing", R"({"x":"y"})"_json).error(), "boom");
}

// No wait_idle here on purpose: the reply must already be present, made on the dispatching thread.
TEST_F(DispatchTest, SynchronousCommandsReplyBeforeDispatchReturns) {
  Replies replies;
  Invocation inv{"hide_main", CallingWindow{"main"}, Json::object(), app, replies.channel()};
  ASSERT_TRUE(table.dispatch(std::move(inv)));
  ASSERT_EQ(replies.count(), 1u);
  EXPECT_EQ(replies.threads[0], std::this_thread::get_id());
}

// Blocks both workers, dispatches, checks that nothing has happened yet, then opens the gate. The
// snapshot is a string, so the reader's error shows that reading took place in the task.
TEST_F(DispatchTest, AsynchronousCommandsReadTheirArgumentsInTheTask) {
  // Hold every worker of the asynchronous pool so the task cannot start before we look.
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  // One blocker for each of the two workers. With fewer, a free worker could run the command at
  // once and the checks before the release would race with it.
  for (int i = 0; i < 2; ++i) {
    runtime.spawn([&] {
      std::unique_lock lock(m);
      // The predicate covers a blocker that starts after the notification: it sees release already
      // set and does not sleep.
      cv.wait(lock, [&] { return release; });
    });
  }
  Replies replies;
  Invocation inv{"save_snapshot", CallingWindow{"main"}, R"({"snapshot":"nope"})"_json, app, replies.channel()};
  ASSERT_TRUE(table.dispatch(std::move(inv)));
  EXPECT_EQ(replies.count(), 0u) << "control returned before the task ran";
  // A default-constructed id equals no running thread, so equality means that the reader has not
  // run.
  EXPECT_EQ(read_thread, std::thread::id{}) << "no argument read on the dispatching thread";
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // Waits for the blockers as well as the command, all of which use locals of this test by
  // reference.
  runtime.wait_idle();
  ASSERT_EQ(replies.count(), 1u);
  EXPECT_EQ(replies.results[0].error(),
            R"(invalid args `snapshot` for command `save_snapshot`: invalid type: string "nope", expected struct AppSnapshot)");
  EXPECT_NE(replies.threads[0], std::this_thread::get_id());
  EXPECT_NE(read_thread, std::this_thread::get_id());
  EXPECT_EQ(bodies_run, 0);

  EXPECT_EQ(call("save_snapshot", R"({"snapshot":{"todos":[]}})"_json).value(), R"({"todos":[]})"_json);
}

// With a null runtime there is nowhere to queue the task, so dispatch reads the argument, runs the
// body and replies before it returns.
TEST_F(DispatchTest, AsynchronousCommandsWithoutRuntimeRunInPlace) {
  Replies replies;
  AppHandle bare{nullptr, &states, nullptr};
  Invocation inv{"save_snapshot", std::nullopt, R"({"snapshot":{}})"_json, bare, replies.channel()};
  ASSERT_TRUE(table.dispatch(std::move(inv)));
  ASSERT_EQ(replies.count(), 1u);
  EXPECT_EQ(replies.results[0].value(), Json::object());
}

// A command answered later: arguments are read first (a failure replies at once); the answer then
// comes from whoever holds the Responder, and a Responder dropped unanswered still replies once.
TEST(DeferredCommands, ReplyOnceWhetherAnsweredFailedOrDropped) {
  CommandTable table;
  // Plays the part of whoever answers later; moving the Responder in here keeps it alive after the
  // body has returned.
  std::optional<Responder> kept;
  table.add_deferred("pick_color", [&](std::string prompt, Responder respond) {
    if (prompt == "drop") return;  // the Responder goes out of scope unanswered
    // Thrown while the body still owns the Responder, so its destruction and the exception are two
    // possible sources of a reply.
    if (prompt == "throw") throw std::runtime_error("picker broke");
    kept.emplace(std::move(respond));
  }, arg::String{"prompt"});

  auto call = [&](Json args) {
    // Shared with the reply function, because the kept Responder can answer after this lambda has
    // returned.
    auto replies = std::make_shared<std::vector<Result>>();
    EXPECT_TRUE(table.dispatch(Invocation{"pick_color", std::nullopt, std::move(args), AppHandle{},
                                          [replies](Result r) { replies->push_back(std::move(r)); }}));
    return replies;
  };

  // A prompt other than "drop" or "throw" stores the Responder, so there is no reply yet when
  // dispatch returns.
  auto later = call({{"prompt", "颜色"}});
  EXPECT_TRUE(later->empty());
  (*kept)(Json("#E8734A"));
  (*kept)(Json("again"));  // only the first answer counts
  kept.reset();            // and a used Responder says nothing more when it goes
  EXPECT_EQ(*later, std::vector<Result>{Json("#E8734A")});

  EXPECT_EQ(*call(Json::object()),
            std::vector<Result>{std::unexpected(std::string(
                "invalid args `prompt` for command `pick_color`: command pick_color missing required key prompt"))});
  EXPECT_EQ(*call({{"prompt", "drop"}}), std::vector<Result>{std::unexpected(std::string(Responder::kUnansweredText))});
  // Only the number of replies is fixed here, not which text wins between the exception and the
  // dropped Responder.
  EXPECT_EQ(call({{"prompt", "throw"}})->size(), 1u);
  // A deferred command counts as synchronous: its arguments are read and its body started during
  // dispatch, even though the answer may come later.
  EXPECT_EQ(table.run_of("pick_color"), Run::Sync);
}

// The first call's argument is read only after the second's has been (a large document sent
// first, a small one right after); the bodies still run, and reply, in the order of dispatch. A
// first call whose argument fails does not hold up the second.
TEST(InArrivalOrderCommands, AnEarlierCallTakesEffectFirstEvenWhenItsArgumentReadsLast) {
  for (const bool first_fails : {false, true}) {
    SCOPED_TRACE(first_fails ? "first argument fails" : "both read");
    // Both calls have to be in progress at once, since reading "first" blocks until "second" is
    // read. A runtime that ran them one after the other would hang here.
    Runtime runtime{4, 1};
    CommandTable table;
    std::promise<void> second_read;
    std::shared_future<void> second_was_read = second_read.get_future().share();
    std::mutex mutex;
    std::vector<std::string> applied;
    std::vector<std::string> replied;
    table.add_in_arrival_order(
        "save", [&](std::string document) -> VoidResult {
          std::lock_guard lock(mutex);
          applied.push_back(document);
          return {};
        },
        arg::Record<std::string>{"document", [&](const Json& v) -> std::expected<std::string, std::string> {
                                   // A promise can be set only once, so the document must be read
                                   // exactly once per call.
                                   if (v == "second") second_read.set_value();
                                   if (v == "first") second_was_read.wait();
                                   if (first_fails && v == "first") return std::unexpected(std::string("unreadable"));
                                   return v.get<std::string>();
                                 }});
    for (const char* document : {"first", "second"}) {
      table.dispatch(Invocation{"save", std::nullopt, Json{{"document", document}}, AppHandle{nullptr, nullptr, &runtime},
                                [&, document](Result) {
                                  // Replies can come from different workers, so the order is
                                  // recorded under the same lock as the applied documents.
                                  std::lock_guard lock(mutex);
                                  replied.emplace_back(document);
                                }});
    }
    // After this the vectors can be read without the lock, and no task still refers to the locals
    // of this loop pass.
    runtime.wait_idle();
    // A failed read skips the body but still replies in its place: with first_fails only "second"
    // is applied, yet the replies remain first, then second.
    EXPECT_EQ(applied, (first_fails ? std::vector<std::string>{"second"} : std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(replied, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(table.run_of("save"), Run::Async);
  }
}

// Holding the object returned by join means holding a place, and resetting it gives the place up.
// Everything runs on one thread, so a wait_turn that still saw someone ahead would hang the test.
TEST(ArrivalLine, APlaceLeftAheadOfItsTurnDropsOutOfTheLine) {
  ArrivalLine line;
  auto first = line.join();
  auto second = line.join();
  auto third = line.join();
  // Leaving from the middle must not advance the line past first, nor leave a gap that third would
  // wait on forever.
  second.reset();  // a call discarded before it ran
  first.reset();
  third->wait_turn();  // returns at once: nobody ahead is left
  // Joins while third is still in line, so its turn comes only with the reset on the next line.
  auto fourth = line.join();
  third.reset();
  fourth->wait_turn();
}

}  // namespace
}  // namespace velmora::commands
