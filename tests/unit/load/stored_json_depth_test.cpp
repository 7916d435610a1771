// JSON stored in the account database nested far deeper than any JSON the program reads: each
// column answers by its own rule for unreadable text (an empty list, no revision, or a failed
// load), and the load_snapshot command answers instead of overflowing the stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/json_reader.hpp"
#include "storage/load/load_app_data.hpp"
#include "storage/load/snapshot_delivery.hpp"
#include "tests/unit/load/load_fixture.hpp"

namespace velmora::storage::load::testing {
namespace {

using snapshot::Json;

// `levels` nested arrays as SQL text.
std::string nested(std::size_t levels) { return q(std::string(levels, '[') + std::string(levels, ']')); }

// As arrays this is 600000 brackets, far beyond the 512 levels named in the error texts.
constexpr std::size_t kDeep = 300000;

class StoredJsonDepth : public LoadTest {};

TEST_F(StoredJsonDepth, EachColumnTreatsTooDeepTextAsUnreadable) {
  struct Case {
    std::string name;
    std::string setup;
    std::function<void(const StorageResult<snapshot::AppSnapshot>&)> check;
  };
  // Unwraps a load that must succeed. It returns a value, so it cannot use ASSERT, which needs a
  // void function; it records the failure and hands out an empty snapshot instead. That one is
  // static because a reference to it is returned. A later at(0) on its empty lists throws, which
  // the test framework reports as a failure rather than undefined behaviour.
  const auto loads = [](const auto& data) -> const snapshot::AppSnapshot& {
    EXPECT_TRUE(data) << storage_error_message(data.error());
    static const snapshot::AppSnapshot none;
    return data ? *data : none;
  };
  const std::vector<Case> cases = {
      {"settings fail the load with the format error",
       "INSERT INTO app_settings VALUES(1,'{\"a\":'||" + nested(kDeep) + "||'}')",
       [](const auto& data) {
         ASSERT_FALSE(data);
         // The settings error has no column index, unlike the calendar rule's, which is wrapped in
         // a database conversion error. Both end with the same text from the JSON reader.
         EXPECT_EQ(storage_error_message(data.error()), "数据格式错误：nested deeper than 512 levels");
       }},
      {"steps read as none", "UPDATE todos SET steps_json=" + nested(kDeep),
       [&](const auto& data) { EXPECT_TRUE(loads(data).todos.at(0).steps.empty()); }},
      {"title references read as none", "UPDATE todos SET title_references_json=" + nested(kDeep),
       [&](const auto& data) { EXPECT_TRUE(loads(data).todos.at(0).title_references.empty()); }},
      {"completion changes read as none", "UPDATE todos SET completion_time_changes_json=" + nested(kDeep),
       [&](const auto& data) { EXPECT_TRUE(loads(data).todos.at(0).completion_time_changes.empty()); }},
      {"tag ids read as none", "UPDATE categories SET tag_ids_json=" + nested(kDeep),
       [&](const auto& data) { EXPECT_TRUE(loads(data).categories.at(0).tag_ids.empty()); }},
      {"the synchronisation state gives revision 0", "INSERT INTO cloud_meta VALUES(1," + nested(kDeep) + ")",
       [&](const auto& data) { EXPECT_EQ(loads(data).settings["cloudSyncRevision"], 0); }},
      {"a calendar rule fails the load with the conversion error",
       "INSERT INTO advanced_reminders(id,todo_id,remind_at,kind,label,repeat_remaining,status,created_at,updated_at,"
       "calendar_rule) VALUES('r','a','x','custom','',0,'scheduled','c','u'," +
           nested(kDeep) + ")",
       [](const auto& data) {
         ASSERT_FALSE(data);
         EXPECT_EQ(storage_error_message(data.error()),
                   "数据库错误：Conversion error from type Text at index: 16, nested deeper than 512 levels");
       }},
      {"title references at the limit are kept", "UPDATE todos SET title_references_json=" + nested(lib::kMaxJsonDepth),
       [&](const auto& data) { EXPECT_EQ(loads(data).todos.at(0).title_references.size(), 1u); }},
  };
  // One category serves the whole loop. It is not deleted between cases, so its tag list has to be
  // reset there.
  insert_category("c1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows that make a load fail, such as the settings of the first case, would otherwise decide
    // the result of the cases after it.
    sql("DELETE FROM advanced_reminders; DELETE FROM todos; DELETE FROM app_settings; DELETE FROM cloud_meta;"
        "UPDATE categories SET tag_ids_json='[]'");
    insert_todo("a");
    sql(c.setup);
    // The loaded result is a temporary that lives until the check returns, so the reference handed
    // out by loads stays valid inside the check.
    c.check(load_app_data(*store_));
  }
}

// Written into the reply, such values overflowed the stack of the command.
TEST_F(StoredJsonDepth, LoadSnapshotAnswersInsteadOfCrashing) {
  // Both cases must be refused, so here the whole error text is expected and there is no separate
  // check.
  struct Case {
    std::string name;
    std::string setup;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"settings", "INSERT INTO app_settings VALUES(1,'{\"a\":'||" + nested(kDeep) + "||'}')",
       "数据格式错误：nested deeper than 512 levels"},
      {"a calendar rule",
       "INSERT INTO advanced_reminders(id,todo_id,remind_at,kind,label,repeat_remaining,status,created_at,updated_at,"
       "calendar_rule) VALUES('r','a','x','custom','',0,'scheduled','c','u'," +
           nested(kDeep) + ")",
       "数据库错误：Conversion error from type Text at index: 16, nested deeper than 512 levels"},
  };
  insert_category("c1");
  insert_todo("a");
  app_state::AppState state({}, {});
  {
    // The lock is held only inside this block, since the command below takes the account slot from
    // the same state.
    auto slot = state.lock_account_slot();
    (*slot)->store = std::move(*store_);
    (*slot)->folder = root_ / "space";
    (*slot)->scope = "p";
  }
  // The fixture no longer owns a store, so from here on the cases reach the database through the
  // slot's connection.
  store_.reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto slot = state.lock_account_slot();
      // Clearing both tables first matters for the second case: the settings row of the first
      // would still be there and the load could fail on it instead of on the calendar rule.
      auto done = (*slot)->store->connection.exec("DELETE FROM app_settings; DELETE FROM advanced_reminders;" + c.setup);
      ASSERT_TRUE(done) << done.error();
    }
    const auto reply = load_snapshot_for_window(state, "main");
    // Getting an error back is half of the test: a stack overflow would end the test process
    // before this line.
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
  }
}

}  // namespace
}  // namespace velmora::storage::load::testing
