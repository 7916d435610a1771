// The bridge end to end: key check, routing to the command thread, replies.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "bridge/bridge.hpp"
#include "commands/runtime.hpp"

namespace velmora::bridge {
namespace {

using commands::Result;
namespace arg = commands::arg;

// Sends JSON messages through a real `CommandBridge` with a small command table and a running
// `Runtime`, then compares the replies. `handle_message` answers with text wrapped in `ok` or
// `error`, `handle_document_message` with a flag and a bare body, and `invoke` takes parsed
// arguments and no key. Replies arrive through callbacks on other threads, so the tests collect
// them under a mutex and call `wait_idle` before reading.
constexpr std::string_view kKey = "0123456789abcdefghij";

// Members are built in declaration order, so `runtime`, `states` and `table` exist before `bridge`
// is given them, and they are destroyed after it.
class CommandBridgeTest : public ::testing::Test {
 protected:
  CommandBridgeTest() {
    // `ping` is the probe command: it counts its runs and notes its thread, so tests can tell
    // whether and where a body ran. Without `text` the optional is empty and the answer is "pong".
    table.add(
        "ping", commands::Run::Sync,
        [this](std::optional<std::string> text) -> Result {
          ++bodies_run;
          body_thread = std::this_thread::get_id();
          return Json(text.value_or("pong"));
        },
        arg::Optional{arg::String{"text"}});
    // The label comes from the `CallingWindow` argument, not from the message, which lets a test
    // see whom the bridge takes as the caller.
    table.add(
        "whoami", commands::Run::Sync, [](commands::CallingWindow w) -> Result { return Json(w.label); },
        arg::Window{});
    table.add("slow", commands::Run::Async, []() -> Result { return Json("later"); });
    // A record whose keys are not in alphabetical order.
    table.add("record", commands::Run::Sync, []() -> Result { return commands::Reply{{"zeta", 1}, {"alpha", 2}}; });
  }

  // Sends one message and waits for every reply it produces.
  std::vector<std::string> send(std::string_view text, std::optional<std::string> label = std::string("main")) {
    std::vector<std::string> replies;
    std::mutex m;
    bridge.handle_message(text, std::move(label), [&](std::string r) {
      std::lock_guard lock(m);
      replies.push_back(std::move(r));
    });
    // The callback refers to `replies` and `m` on this stack frame, so the function must not
    // return while work is pending. Waiting also lets a surplus second reply show up in the count.
    runtime.wait_idle();
    return replies;
  }

  // The key is a parameter so that the refusal tests can send a damaged one with an otherwise
  // valid message.
  static std::string message(std::string_view cmd, const Json& args = Json::object(), std::string_view key = kKey) {
    return Json{{"key", key}, {"cmd", cmd}, {"args", args}}.dump();
  }

  commands::Runtime runtime{2, 2};
  commands::StateRegistry states;
  commands::CommandTable table;
  CommandBridge bridge{table, commands::AppHandle{nullptr, &states, &runtime}, std::string(kKey)};
  // Atomic because command bodies increment it on a runtime thread while the tests read it on
  // their own.
  std::atomic<int> bodies_run{0};
  // Not atomic, so it may be read only after `wait_idle` has returned.
  std::thread::id body_thread;
};

TEST_F(CommandBridgeTest, RepliesOnceOnEveryPath) {
  struct Case {
    std::string text;
    const char* reply;
  };
  // The cases cover sync and async success, key order kept in a record, a wrong argument type,
  // names without a command (`Ping` shows that case counts), broken JSON, and a `cmd` that is not
  // a string although the key is right.
  const Case cases[] = {
      {message("ping"), R"({"ok":"pong"})"},
      {message("ping", {{"text", "hi"}}), R"({"ok":"hi"})"},
      {message("slow"), R"({"ok":"later"})"},
      {message("record"), R"({"ok":{"zeta":1,"alpha":2}})"},
      {message("ping", {{"text", 5}}),
       R"({"error":"invalid args `text` for command `ping`: invalid type: integer `5`, expected a string"})"},
      {message("Ping"), R"({"error":"Command Ping not found"})"},
      {message("cloud_sync_status"), R"({"error":"Command cloud_sync_status not found"})"},
      {"{]", R"({"error":"invalid bridge message"})"},
      {R"({"key":"0123456789abcdefghij","cmd":["ping"]})", R"({"error":"invalid bridge message"})"},
  };
  for (const auto& c : cases) {
    auto replies = send(c.text);
    // Checked with ASSERT because the next line indexes the first reply; more than one reply is a
    // failure too.
    ASSERT_EQ(replies.size(), 1u) << c.text;
    EXPECT_EQ(replies[0], c.reply) << c.text;
  }
}

TEST_F(CommandBridgeTest, WrongOrMissingKeyIsRefusedWithoutDispatching) {
  // The wrong keys differ by the case of the last letter, by being empty, by a trailing blank and
  // by being absent. The last case names an operation of the shell, and its answer shows that the
  // key is checked before any routing.
  const std::string cases[] = {
      message("ping", Json::object(), "0123456789abcdefghiJ"),
      message("ping", Json::object(), ""),
      message("ping", Json::object(), "0123456789abcdefghij "),
      R"({"cmd":"ping"})",
      message("plugin:app|name", Json::object(), "nope"),
  };
  for (const auto& text : cases) {
    auto replies = send(text);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], R"({"error":"invalid invoke key"})");
    EXPECT_EQ(replies[0].find(kKey), std::string::npos);
  }
  EXPECT_EQ(bodies_run, 0);
}

TEST_F(CommandBridgeTest, TheDocumentRoadAnswersTheBodyWithTheSameChecks) {
  // Added after the bridge was built, so it is found only because the bridge looks commands up in
  // the fixture's table at call time. `Json(...)` around the text makes a JSON string, not a
  // parsed object.
  table.add("document", commands::Run::Async, []() -> Result { return Json(R"({"todos":[{"title":"待办"}]})"); });
  struct Case {
    std::string text;
    bool ok;
    const char* body;
  };
  // A string result becomes the body without quotes, as in `main`, while an object is written out
  // as JSON. Errors carry the bare text with `ok` false.
  const Case cases[] = {
      // A text answer is the document itself, not a quoted string inside a reply.
      {message("document"), true, R"({"todos":[{"title":"待办"}]})"},
      {message("record"), true, R"({"zeta":1,"alpha":2})"},
      {message("whoami"), true, "main"},  // the caller's label, from the native side
      {message("ping", {{"text", 5}}), false,
       "invalid args `text` for command `ping`: invalid type: integer `5`, expected a string"},
      {message("ping", Json::object(), "0123456789abcdefghiJ"), false, "invalid invoke key"},
      {R"({"cmd":"ping"})", false, "invalid invoke key"},
      {"{]", false, "invalid bridge message"},
  };
  for (const auto& c : cases) {
    std::vector<DocumentReply> replies;
    std::mutex m;
    bridge.handle_document_message(c.text, std::string("main"), [&](DocumentReply r) {
      std::lock_guard lock(m);
      replies.push_back(std::move(r));
    });
    runtime.wait_idle();
    ASSERT_EQ(replies.size(), 1u) << c.text;
    EXPECT_EQ(replies[0].ok, c.ok) << c.text;
    EXPECT_EQ(replies[0].body, c.body) << c.text;
  }
  EXPECT_EQ(bodies_run, 0) << "a refused key runs nothing";
}

TEST_F(CommandBridgeTest, BodiesRunOnTheCommandThread) {
  auto replies = send(message("ping"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(body_thread, std::this_thread::get_id());
  // A default `thread::id` stands for no thread, so this fails if the body never ran, which the
  // check above would let pass.
  EXPECT_NE(body_thread, std::thread::id{});
}

TEST_F(CommandBridgeTest, CallerLabelComesFromTheNativeSide) {
  // The arguments claim `main`, but the label handed over beside the message wins.
  EXPECT_EQ(send(message("whoami", {{"label", "main"}, {"window", "main"}}), "note-7").at(0), R"({"ok":"note-7"})");
  EXPECT_EQ(send(message("whoami"), std::nullopt).at(0), R"({"error":"current webview is not a WebviewWindow"})");
}

TEST_F(CommandBridgeTest, InvokeSkipsTheKeyButNotTheRouting) {
  std::vector<Result> results;
  std::mutex m;
  auto collect = [&](Result r) {
    std::lock_guard lock(m);
    results.push_back(std::move(r));
  };
  bridge.invoke("ping", Json::object(), "main", collect);
  bridge.invoke("nope", Json::object(), "main", collect);
  bridge.invoke("plugin:window|set_resizable", Json::object(), "main", collect);
  runtime.wait_idle();
  ASSERT_EQ(results.size(), 3u);
  // Replies of one thread arrive in order: all three ran on the command thread.
  EXPECT_EQ(results[0].value(), Json("pong"));
  EXPECT_EQ(results[1].error(), "Command nope not found");
  // A name with the `plugin:` prefix gets the capability refusal instead of the "not found" answer
  // of an unknown command.
  EXPECT_EQ(results[2].error(), "Command plugin:window|set_resizable not allowed by ACL");
}

}  // namespace
}  // namespace velmora::bridge
