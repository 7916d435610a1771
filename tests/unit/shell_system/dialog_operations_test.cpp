// Dialog operations on answered-by-the-test dialogs: what reaches the dialog, what comes back, and
// that a waiting dialog holds neither the command thread nor a reply forever.
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "call_operation.hpp"
#include "commands/command_table.hpp"
#include "commands/runtime.hpp"
#include "platform/fake/fake_dialogs.hpp"

namespace velmora::shell_system_test {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageKind;

// Follows dialog operations from JSON arguments to the dialog request and from the user's answer
// back to a JSON reply. The fixture tests use a fake that answers from prepared values and records
// each request, with everything running in place. The waiting tests use a double that stores the
// answer functions of open dialogs, so the test decides when a user answers. With a real runtime
// behind them, these show that pending dialogs leave the command thread and the workers free, and
// that dropping an answer function still yields a reply.
Result fails(std::string text) { return std::unexpected(std::move(text)); }

// The handle only borrows the fake. It is copied into every invocation, and all copies point at
// this one object, so requests and prepared answers stay visible to the test.
class DialogOperations : public ::testing::Test {
 protected:
  DialogOperations() { app.dialogs = &dialogs; }

  platform::fake::FakeDialogs dialogs;
  commands::AppHandle app;
};

TEST_F(DialogOperations, MessageShowsWhatWasAskedAndAnswersTheButton) {
  // A prepared answer serves one request. The yesNo call in the loop below gets "no", not this
  // "yes" again.
  dialogs.answer_message(MessageAnswer::yes);
  EXPECT_EQ(call_operation(app, "plugin:dialog|message",
                           {{"title", "删除"}, {"text", "确定删除？"}, {"kind", "warning"}, {"buttons", "yesNo"}},
                           "settings"),
            Json("yes"));
  // Taken as a copy, so the later calls, which record further requests, cannot disturb it.
  auto seen = dialogs.requests().at(0);
  // The label of the calling window arrives as the dialog's parent.
  EXPECT_EQ(seen.parent, "settings");
  EXPECT_EQ(seen.message.title, "删除");
  EXPECT_EQ(seen.message.text, "确定删除？");
  EXPECT_EQ(seen.message.kind, MessageKind::warning);
  EXPECT_EQ(seen.message.buttons, MessageButtons::yes_no);

  // Closed without a button: the set's way out.
  const std::pair<const char*, const char*> dismissed[] = {
      {"ok", "ok"}, {"okCancel", "cancel"}, {"yesNo", "no"}, {"yesNoCancel", "cancel"}};
  // No answer is prepared for these, which the fake treats as closing the dialog. Each button set
  // then has its own result: yesNo has no cancel and falls back to "no", while yesNoCancel gives
  // "cancel".
  for (const auto& [buttons, answer] : dismissed) {
    EXPECT_EQ(call_operation(app, "plugin:dialog|message", {{"text", "x"}, {"buttons", buttons}}), Json(answer)) << buttons;
  }
  // Only the text is required; without the other keys the dialog is an info message with a single
  // ok button.
  EXPECT_EQ(call_operation(app, "plugin:dialog|message", {{"text", "x"}}), Json("ok"));
  EXPECT_EQ(dialogs.requests().back().message.kind, MessageKind::info);
}

// The reply's shape follows the request. With multiple set, the paths come back as an array;
// otherwise the one path is a bare string. A dismissed dialog and an empty selection both become
// null, so a caller never has to handle an empty array.
TEST_F(DialogOperations, OpenAndSaveAnswerPathsOrNull) {
  dialogs.answer_open(std::vector<std::string>{"/home/u/a.png", "/home/u/b.png"});
  EXPECT_EQ(call_operation(app, "plugin:dialog|open",
                           {{"multiple", true},
                            {"filters", {{{"name", "图片"}, {"extensions", {"png", "JPG"}}}}},
                            {"defaultPath", "/home/u"}}),
            Json({"/home/u/a.png", "/home/u/b.png"}));
  auto seen = dialogs.requests().at(0).open;
  EXPECT_TRUE(seen.multiple);
  EXPECT_FALSE(seen.directory);
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].name, "图片");
  // The extensions reach the dialog as written, with the case of "JPG" unchanged.
  EXPECT_EQ(seen.filters[0].extensions, (std::vector<std::string>{"png", "JPG"}));
  EXPECT_EQ(seen.default_path, "/home/u");

  dialogs.answer_open(std::vector<std::string>{"/srv/导出"});
  EXPECT_EQ(call_operation(app, "plugin:dialog|open", {{"directory", true}}), Json("/srv/导出"));
  EXPECT_TRUE(dialogs.requests().back().open.directory);
  // Nothing is prepared for this call, so it stands for a dialog the user dismissed.
  EXPECT_EQ(call_operation(app, "plugin:dialog|open", Json::object()), Json(nullptr));
  dialogs.answer_open(std::vector<std::string>{});
  EXPECT_EQ(call_operation(app, "plugin:dialog|open", {{"multiple", true}}), Json(nullptr));

  dialogs.answer_save(std::optional<std::string>("/home/u/备份.json"));
  EXPECT_EQ(call_operation(app, "plugin:dialog|save", {{"title", "导出"}, {"defaultPath", "/home/u/x.json"}}, "export"),
            Json("/home/u/备份.json"));
  EXPECT_EQ(dialogs.requests().back().parent, "export");
  EXPECT_EQ(dialogs.requests().back().save.default_path, "/home/u/x.json");
  EXPECT_EQ(call_operation(app, "plugin:dialog|save", Json::object()), Json(nullptr));

  // A failure is not the same as a dismissal: it reaches the caller as an error text instead of
  // null.
  dialogs.answer_save(std::unexpected(std::string("dialog closed")));
  EXPECT_EQ(call_operation(app, "plugin:dialog|save", Json::object()), fails("dialog closed"));
}

// Arguments are checked before the dialog service is used, so a faulty call leaves no request
// behind. The error names the key, the command, and what was found against what was expected.
TEST_F(DialogOperations, BadArgumentsShowNoDialog) {
  const std::pair<Json, const char*> messages[] = {
      {Json::object(), "invalid args `text` for command `plugin:dialog|message`: command plugin:dialog|message missing required key text"},
      {{{"text", "x"}, {"kind", "fatal"}},
       "invalid args `kind` for command `plugin:dialog|message`: invalid value: string \"fatal\", expected one of info, warning, error"},
      {{{"text", "x"}, {"buttons", 2}},
       "invalid args `buttons` for command `plugin:dialog|message`: invalid type: integer `2`, expected one of ok, okCancel, yesNo, yesNoCancel"},
  };
  for (const auto& [args, text] : messages) EXPECT_EQ(call_operation(app, "plugin:dialog|message", args), fails(text));

  // Covers the nested levels in turn: the list itself, a missing field within a filter, one wrong
  // element among the extensions, and a flag given as a string.
  const std::pair<Json, const char*> opens[] = {
      {{{"filters", "png"}},
       "invalid args `filters` for command `plugin:dialog|open`: invalid type: string \"png\", expected a sequence of filters {name, extensions}"},
      {{{"filters", {{{"name", "图片"}}}}}, "invalid args `filters` for command `plugin:dialog|open`: missing field `extensions`"},
      {{{"filters", {{{"name", "图片"}, {"extensions", {"png", 1}}}}}},
       "invalid args `filters` for command `plugin:dialog|open`: invalid type: integer `1`, expected a string"},
      {{{"multiple", "yes"}},
       "invalid args `multiple` for command `plugin:dialog|open`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& [args, text] : opens) EXPECT_EQ(call_operation(app, "plugin:dialog|open", args), fails(text));
  // The fixture's fake is new for this test, so an empty record covers every bad call above.
  EXPECT_TRUE(dialogs.requests().empty());

  for (const char* op : {"plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save"}) {
    // The argument text is valid for a message, so the error can only come from the absent
    // service.
    EXPECT_EQ(call_operation({}, op, {{"text", "x"}}), fails("dialogs unavailable")) << op;
  }
}

// Dialogs whose answers the test gives later, from its own thread, like a user would.
class LaterDialogs final : public platform::Dialogs {
 public:
  // The answer function is taken by value and never stored, so it is destroyed unanswered when the
  // call is over. The last test depends on this.
  void message(std::string_view, platform::MessageDialog, std::function<void(platform::MessageResult)>) override {}
  // Stores the answer function and returns at once. The call may come from a runtime thread while
  // the test waits in next(), hence the lock and the wake-up.
  void open(std::string_view, platform::OpenDialog, std::function<void(platform::OpenAnswer)> done) override {
    std::lock_guard lock(mutex);
    waiting.push_back(std::move(done));
    cv.notify_all();
  }
  void save(std::string_view, platform::SaveDialog, std::function<void(platform::SaveAnswer)>) override {}

  // Hands out the oldest waiting answer function, blocking until there is one. There is no time
  // limit, so a dialog that never opens stalls the test here. The caller invokes the function
  // after the lock is released, so an answer may lead to further dialogs without a deadlock.
  std::function<void(platform::OpenAnswer)> next() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return !waiting.empty(); });
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    return done;
  }

  // Guards the waiting list, which the test thread and the threads opening dialogs both touch.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::function<void(platform::OpenAnswer)>> waiting;
};

TEST(DialogWaiting, AnOpenDialogDoesNotHoldTheCommandThread) {
  LaterDialogs dialogs;
  commands::Runtime runtime;
  commands::AppHandle app;
  app.dialogs = &dialogs;
  app.runtime = &runtime;

  // A promise accepts one value only; a second reply would throw from set_value.
  std::promise<Result> dialog_reply;
  commands::Invocation open{"plugin:dialog|open", commands::CallingWindow{"main"}, Json::object(), app,
                            [&](Result r) { dialog_reply.set_value(std::move(r)); }};
  bridge::run_shell_operation(std::move(open));
  auto answer = dialogs.next();  // the dialog is up and waiting for the user

  // Meanwhile synchronous operations still run on the command thread.
  std::promise<Result> other_reply;
  commands::Invocation normalize{"plugin:path|normalize", commands::CallingWindow{"main"}, Json{{"path", "/a/../b"}}, app,
                                 [&](Result r) { other_reply.set_value(std::move(r)); }};
  // The second operation is placed on the command thread explicitly, since that is the thread a
  // waiting dialog must not occupy.
  runtime.run_on_command_thread([&] { bridge::run_shell_operation(std::move(normalize)); });
  auto other = other_reply.get_future();
  // The wait is bounded, so a blocked command thread shows up as a failed assertion here.
  ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(other.get(), Json("/b"));

  auto reply = dialog_reply.get_future();
  // Still no reply after 20 ms, which shows that the operation waits for the user and does not
  // answer early with null.
  EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  answer(std::vector<std::string>{"/tmp/x.txt"});
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(reply.get(), Json("/tmp/x.txt"));
  // The promises are declared after the runtime and so are destroyed before it. Outstanding work
  // that refers to them has to end first.
  runtime.wait_idle();
}

TEST(DialogWaiting, OpenDialogsHoldNoWorkerOfTheRuntime) {
  LaterDialogs dialogs;
  commands::Runtime runtime;  // four asynchronous workers
  commands::AppHandle app;
  app.dialogs = &dialogs;
  app.runtime = &runtime;

  // Twice the number of workers. If each dialog held one, the fifth could not open and the
  // collecting loop below would never get its eight answers.
  constexpr int kOpen = 8;
  std::mutex mutex;
  std::vector<Result> replies;
  for (int i = 0; i < kOpen; ++i) {
    commands::Invocation open{"plugin:dialog|open", commands::CallingWindow{"main"}, Json::object(), app, [&](Result r) {
                                // Replies may arrive on different threads, so the shared list
                                // needs the lock.
                                std::lock_guard lock(mutex);
                                replies.push_back(std::move(r));
                              }};
    bridge::run_shell_operation(std::move(open));
  }
  std::vector<std::function<void(platform::OpenAnswer)>> answers;
  for (int i = 0; i < kOpen; ++i) answers.push_back(dialogs.next());

  // With more dialogs up than there are workers, an asynchronous command still runs at once.
  commands::CommandTable table;
  // Registered as asynchronous so that it needs a free worker; a synchronous command would say
  // nothing about them.
  table.add("ping", commands::Run::Async, []() -> Result { return Json("pong"); });
  std::promise<Result> pong;
  ASSERT_TRUE(table.dispatch(commands::Invocation{"ping", std::nullopt, Json::object(), app,
                                                  [&](Result r) { pong.set_value(std::move(r)); }}));
  auto pinged = pong.get_future();
  ASSERT_EQ(pinged.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(pinged.get(), Json("pong"));

  // An empty optional is a dismissed dialog, which each caller sees as null.
  for (auto& answer : answers) answer(std::nullopt);
  runtime.wait_idle();
  std::lock_guard lock(mutex);
  // Comparing whole vectors checks the count as well: eight dialogs, exactly eight replies, all
  // null.
  EXPECT_EQ(replies, std::vector<Result>(kOpen, Json(nullptr)));
}

// Destroying the answer function has to produce the reply itself. Without that the caller would
// wait forever, and here call_operation would report that it received no reply.
TEST(DialogWaiting, ADialogDroppedUnansweredRepliesDialogClosed) {
  LaterDialogs dialogs;  // `message` drops its answer function without calling it
  commands::AppHandle app;
  app.dialogs = &dialogs;
  EXPECT_EQ(call_operation(app, "plugin:dialog|message", {{"text", "x"}}), fails("dialog closed"));
}

}  // namespace
}  // namespace velmora::shell_system_test
