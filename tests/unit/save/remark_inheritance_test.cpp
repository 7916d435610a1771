/*
 * Checks how a save hands remarks, and the images inside them, from one occurrence of a repeating
 * to-do or step to another. The usual sequence is to save so that the owning rows exist, plant
 * remarks and images with SQL, then save again and read what was copied. There are two routes: a
 * parent link fills in a remark that is missing, while a new content version within a series
 * overwrites open occurrences once. Copied images get rows and ids of their own, so a copied
 * remark differs from its source in the ids it names.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <iostream>

#include "commands/app_handle.hpp"
#include "platform/fake/fake_shell.hpp"
#include "storage/save/save_snapshot_command.hpp"
#include "storage/save/snapshot_writer.hpp"
#include "tests/unit/save/save_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::storage::save::testing {
namespace {

using storage::testing::int_of;
using storage::testing::text_of;

// A rich remark whose paragraphs hold image nodes with the given attachment ids.
std::string rich_remark(const std::vector<std::string>& image_ids, const std::string& text = "remark") {
  // Insertion-ordered JSON gives the same text for the same arguments, which lets tests compare a
  // stored remark with a freshly built one as plain strings.
  nlohmann::ordered_json content = nlohmann::ordered_json::array();
  // The extra brace level makes "content" an array holding one node; with one level less it would
  // become an object.
  content.push_back({{"type", "paragraph"}, {"content", {{{"type", "text"}, {"text", text}}}}});
  for (const auto& id : image_ids) {
    content.push_back({{"type", "paragraph"},
                       {"content", {{{"type", "noteImage"}, {"attrs", {{"attachmentId", id}, {"width", 10}}}}}}});
  }
  // The prefix is 16 characters long, and images_in cuts off exactly that many before parsing.
  // Change both together.
  return "vm-rich-note-v1:" + nlohmann::ordered_json{{"type", "doc"}, {"content", content}}.dump();
}

// Steps carry their repeat data as loose JSON in extras, where to-dos have typed fields for it.
snap::TodoStep step_of(std::string id, std::map<std::string, snap::Json> extras = {}) {
  snap::TodoStep step;
  step.id = std::move(id);
  step.extras = std::move(extras);
  return step;
}

// No parent marks the start of a chain. The to-do lands in list l1, so a test that needs another
// list changes category_id afterwards.
snap::TodoRecord occurrence(std::string id, std::optional<std::string> parent, std::string date) {
  auto t = todo(std::move(id), "l1");
  t.repeat_parent_id = std::move(parent);
  t.repeat_occurrence_date = std::move(date);
  return t;
}

class RemarkInheritance : public SaveTest {
 protected:
  // Returns the result instead of asserting, since one test needs the refusal. The error text goes
  // to stderr because the caller's assertion may not show it.
  StorageResult<void> save(const snap::AppSnapshot& s) {
    auto done = store_snapshot(store(), s, privacy::no_privacy_lock(), &report_);
    if (!done) std::cerr << storage_error_message(done.error()) << "\n";
    return done;
  }
  void exec(const std::string& sql) { ASSERT_OK(store().connection.exec(sql)) << sql; }
  // An empty step_id means that the image belongs to the to-do itself. Values are joined into the
  // SQL as they are, so ids must not contain a single quote.
  void add_image(const std::string& id, const std::string& todo_id, const std::string& step_id = "") {
    exec("INSERT INTO todo_local_images VALUES('" + id + "','" + todo_id + "','" + step_id +
         "','a.png','image/png',3,1,2,x'010203','2026-01-01T00:00:00Z')");
  }
  // REPLACE lets one helper both plant a remark and edit an existing one. The content sits between
  // single quotes in the SQL and must not contain any.
  void set_remark(const std::string& todo_id, const std::string& step_id, const std::string& content) {
    exec("INSERT OR REPLACE INTO todo_local_remark_documents VALUES('" + todo_id + "','" + step_id + "','" + content +
         "')");
  }
  // A missing row reads as an empty string, so an expectation of "" means "nothing inherited"
  // without a separate existence check.
  std::string remark(const std::string& todo_id, const std::string& step_id = "") {
    return text_of(store().connection, "SELECT COALESCE((SELECT content FROM todo_local_remark_documents WHERE todo_id='" +
                                           todo_id + "' AND step_id='" + step_id + "'),'')");
  }
  // The attachment ids of a stored remark, in document order.
  std::vector<std::string> images_in(const std::string& todo_id, const std::string& step_id = "") {
    // Needs a stored rich remark: for a missing one the string is shorter than 16 characters and
    // substr throws.
    const auto doc = nlohmann::json::parse(remark(todo_id, step_id).substr(16));
    std::vector<std::string> ids;
    for (const auto& paragraph : doc["content"]) {
      for (const auto& node : paragraph["content"]) {
        if (node["type"] == "noteImage") ids.push_back(node["attrs"]["attachmentId"]);
      }
    }
    return ids;
  }
  // Counts rows by owner, whatever the remark mentions. Comparing it with images_in shows whether
  // a repeated or lost image got a row.
  std::int64_t images_of(const std::string& todo_id, const std::string& step_id = "") {
    return int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images WHERE todo_id='" + todo_id +
                                          "' AND step_id='" + step_id + "'");
  }
  // Filled by save(), so tests can read the counts of the save they just made.
  SaveReport report_;
};

TEST_F(RemarkInheritance, ANewOccurrenceGetsItsParentsRemarkWithImagesOfItsOwnOnce) {
  auto s = sample_snapshot();
  auto parent = occurrence("p", std::nullopt, "2026-01-01");
  parent.steps = {step_of("p:step:0"), step_of("p:step:1")};
  s.todos = {parent};
  ASSERT_OK(save(s));
  add_image("img-a", "p");
  add_image("img-b", "p");
  // Owned by the step, not by the to-do alone, so it may only turn up under the matching step of
  // the child.
  add_image("img-s", "p", "p:step:1");
  // Three image nodes but two distinct images: each heir should end with three nodes and two image
  // rows.
  set_remark("p", "", rich_remark({"img-a", "img-b", "img-a"}));
  set_remark("p", "p:step:1", rich_remark({"img-s"}, "step"));

  // The child comes first in the snapshot and its own child (a chain of three) before it: remarks
  // still flow from the oldest member down.
  auto child = occurrence("c", "p", "2026-01-02");
  child.steps = {step_of("c:step:0"), step_of("c:step:1"), step_of("c:step:2")};
  auto grandchild = occurrence("g", "c", "2026-01-03");
  s.todos = {grandchild, child, parent};
  ASSERT_OK(save(s));

  for (const std::string id : {"c", "g"}) {
    const auto ids = images_in(id);
    ASSERT_EQ(ids.size(), 3u) << id;
    EXPECT_EQ(ids[0], ids[2]) << id << ": one image named twice is copied once";
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(images_of(id), 2) << id;
    // Each id in the copy must name a row owned by the heir with the same bytes and file name. An
    // id left pointing at the parent's image finds no such row and counts 0.
    for (const auto& image : ids) {
      EXPECT_EQ(int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images WHERE id='" + image +
                                               "' AND todo_id='" + id + "' AND data=x'010203' AND file_name='a.png'"),
                1);
    }
  }
  EXPECT_EQ(images_in("c", "c:step:1").size(), 1u);
  EXPECT_EQ(images_of("c", "c:step:1"), 1);
  EXPECT_EQ(remark("c", "c:step:2"), "");  // the parent has no third step

  // Saving again copies nothing more, even after the copies' remarks were dropped and copied again.
  const auto rows = int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images");
  // Only the remark goes; g's two image rows stay. The next save copies the remark again and must
  // reuse those rows, keeping the total at 8: three for p, three for c and two for g.
  exec("DELETE FROM todo_local_remark_documents WHERE todo_id='g'");
  ASSERT_OK(save(s));
  ASSERT_OK(save(s));
  EXPECT_EQ(int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images"), rows);
  EXPECT_EQ(images_of("g"), 2);
  EXPECT_EQ(report_.missing_images, 0u);
}

TEST_F(RemarkInheritance, ParentChainsFillOnlyWhatIsMissingWithinOneList) {
  auto s = sample_snapshot();
  s.categories.push_back(category("l2", 1));
  s.todos = {occurrence("p", std::nullopt, "2026-01-01")};
  ASSERT_OK(save(s));
  set_remark("p", "", rich_remark({}, "parent"));

  auto own = occurrence("own", "p", "2026-01-02");
  auto elsewhere = occurrence("elsewhere", "p", "2026-01-02");
  elsewhere.category_id = "l2";
  auto steps = occurrence("steps", std::nullopt, "2026-01-02");
  // s2 names a step of the same to-do as its parent and inherits from it. The number 7 in s3
  // matches no step id, so s3 must stay empty without failing the save.
  steps.steps = {step_of("s1"), step_of("s2", {{"repeatParentId", "s1"}}), step_of("s3", {{"repeatParentId", 7}})};
  // The braces copy the parent record before the assignment replaces the vector it sits in.
  s.todos = {s.todos[0], own, elsewhere, steps};
  ASSERT_OK(save(s));  // creates the rows the remarks hang on
  // p already had a remark during the save above, so "own" may hold an inherited one by now. This
  // puts a different text in its place, which the next save must respect.
  set_remark("own", "", rich_remark({}, "mine"));
  set_remark("steps", "s1", rich_remark({}, "first step"));
  ASSERT_OK(save(s));

  EXPECT_EQ(remark("own"), rich_remark({}, "mine"));
  EXPECT_EQ(remark("elsewhere"), "");
  EXPECT_EQ(remark("steps", "s2"), rich_remark({}, "first step"));
  EXPECT_EQ(remark("steps", "s3"), "");
}

TEST_F(RemarkInheritance, ANewContentVersionOverwritesOpenOccurrencesOnce) {
  auto s = sample_snapshot();
  auto first = occurrence("o1", std::nullopt, "2026-01-01");
  auto second = occurrence("o2", std::nullopt, "2026-01-02");
  auto done = occurrence("o3", std::nullopt, "2026-01-03");
  auto deleted = occurrence("o4", std::nullopt, "2026-01-04");
  done.is_done = true;
  deleted.deleted_at = "2026-01-05T00:00:00Z";
  // The source is listed last, at index 3, so only the occurrence date can single it out.
  s.todos = {second, done, deleted, first};  // the earliest occurrence is the series' source
  for (auto& t : s.todos) {
    t.repeat_series_id = "series";
    t.repeat_content_version = "v1";
    t.steps = {step_of(t.id + "-a"), step_of(t.id + "-b", {{"repeatSourceStepId", "src-b"}})};
  }
  // Pairing is made to disagree with position and id: o2's second step must find the source's
  // first step through the shared key, and the source's second step has no key, only an id that
  // resembles it.
  s.todos[3].steps[0].extras["repeatSourceStepId"] = "src-b";  // the source's first step answers "src-b"
  s.todos[3].steps[1].extras.erase("repeatSourceStepId");
  s.todos[3].steps[1].id = "src-b-but-no-key";
  ASSERT_OK(save(s));
  // The occurrences get texts of their own after v1 was recorded, so an overwrite that comes too
  // early or hits a done or deleted one is visible.
  for (const std::string id : {"o2", "o3", "o4"}) set_remark(id, "", rich_remark({}, "own " + id));
  set_remark("o1", "", rich_remark({}, "series v2"));
  set_remark("o1", "o1-a", rich_remark({}, "source step"));
  ASSERT_OK(save(s));
  EXPECT_EQ(remark("o2"), rich_remark({}, "own o2")) << "the version was recorded on the first save";

  // The version changes on all members, but only o2 is open and not the source. The done o3 and
  // the deleted o4 must keep what they have.
  for (auto& t : s.todos) t.repeat_content_version = "v2";
  ASSERT_OK(save(s));
  EXPECT_EQ(remark("o2"), rich_remark({}, "series v2"));
  EXPECT_EQ(remark("o2", "o2-b"), rich_remark({}, "source step")) << "paired by repeatSourceStepId";
  EXPECT_EQ(remark("o3"), rich_remark({}, "own o3"));
  EXPECT_EQ(remark("o4"), rich_remark({}, "own o4"));
  // An empty step_id is the entry of the to-do itself; steps have their own.
  EXPECT_EQ(text_of(store().connection, "SELECT version FROM todo_local_remark_versions WHERE todo_id='o2' AND step_id=''"),
            "v2");

  // Once per version: an edit of the occurrence's remark stays on later saves.
  set_remark("o2", "", rich_remark({}, "edited"));
  // The version is still v2, which is already on record for o2, so the series text must not
  // return.
  ASSERT_OK(save(s));
  EXPECT_EQ(remark("o2"), rich_remark({}, "edited"));

  // A source remark that is not a rich note is not copied; the version is still recorded.
  set_remark("o1", "", "plain text");
  for (auto& t : s.todos) t.repeat_content_version = "v3";
  ASSERT_OK(save(s));
  EXPECT_EQ(remark("o2"), rich_remark({}, "edited"));
  EXPECT_EQ(text_of(store().connection, "SELECT version FROM todo_local_remark_versions WHERE todo_id='o2' AND step_id=''"),
            "v3");
}

TEST_F(RemarkInheritance, StepsRepeatedInsideOneTodoFollowTheirEarliestStep) {
  auto s = sample_snapshot();
  auto t = todo("t", "l1");
  // The series id is passed as JSON so that its type can vary between the number 5 and the string
  // "5".
  const auto step = [](std::string id, std::string date, nlohmann::json series) {
    return step_of(std::move(id),
                   {{"repeatSeriesId", series}, {"repeatContentVersion", "v1"}, {"repeatOccurrenceDate", std::move(date)}});
  };
  // "other" has the earliest date of the three. If 5 and "5" were taken for one series it would
  // become the source, and "late" would receive its remark instead of that of "early".
  t.steps = {step("late", "2026-02-02", 5), step("early", "2026-02-01", 5), step("other", "2026-01-01", "5")};
  s.todos = {t};
  ASSERT_OK(save(s));
  set_remark("t", "early", rich_remark({}, "early"));
  set_remark("t", "other", rich_remark({}, "other series"));
  // The test's t was copied into the snapshot, so the version has to change on the snapshot's own
  // steps.
  for (auto& st : s.todos[0].steps) st.extras["repeatContentVersion"] = "v2";
  ASSERT_OK(save(s));
  EXPECT_EQ(remark("t", "late"), rich_remark({}, "early"));
  EXPECT_EQ(remark("t", "other"), rich_remark({}, "other series"));
}

// A lost image used to fail every later save of the account; now it is skipped and logged. An
// image id that belongs to another record is still refused, and the refusal undoes the whole save.
TEST_F(RemarkInheritance, AMissingImageIsSkippedAndAForeignOneRefused) {
  auto s = sample_snapshot();
  s.todos = {occurrence("p", std::nullopt, "2026-01-01"), todo("other", "l1")};
  ASSERT_OK(save(s));
  add_image("kept", "p");
  add_image("foreign", "other");
  set_remark("p", "", rich_remark({"gone", "kept", "gone"}));

  s.todos.push_back(occurrence("c", "p", "2026-01-02"));
  ASSERT_OK(save(s));
  const auto ids = images_in("c");
  ASSERT_EQ(ids.size(), 3u);
  // The lost image keeps its old id in the copied remark, while "kept" is swapped for the id of a
  // new row. The node is neither removed nor given an empty image.
  EXPECT_EQ(ids[0], "gone");
  EXPECT_NE(ids[1], "kept");
  EXPECT_EQ(images_of("c"), 1);
  // "gone" is named twice and counted once.
  EXPECT_EQ(report_.missing_images, 1u);

  s.todos.push_back(occurrence("c2", "p", "2026-01-03"));
  // c already has a remark from the save above, so only c2 still inherits and meets the foreign
  // image.
  set_remark("p", "", rich_remark({"kept", "foreign"}));
  const std::string before = dump();
  const auto rows = int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images");
  const auto refused = save(s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(storage_error_message(refused.error()), "导入数据无效：重复待办图片继承失败：原图片不存在或归属不匹配");
  // The refused snapshot also brought the new to-do c2, so equal dumps show that its row was
  // undone along with the remark copy.
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(int_of(store().connection, "SELECT COUNT(*) FROM todo_local_images"), rows);

  // Through the command, the skip reaches the diagnostics log as a count only.
  set_remark("p", "", rich_remark({"gone"}));
  // The command locks the same account slot itself, so the guard held by this test has to go
  // first.
  release_store();
  platform::fake::FakeShell shell;
  ASSERT_OK(save_snapshot(s, save_context(), commands::AppHandle{&shell, nullptr, nullptr}));
  const auto lines = log_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(R"("context":{"count":1},"event":"storage.remark_image_missing")"), std::string::npos)
      << lines.back();
  // s still contains c2, which this save stores at last. remark() takes the lock again through
  // store().
  EXPECT_EQ(remark("c2"), rich_remark({"gone"}));
}

}  // namespace
}  // namespace velmora::storage::save::testing
