/*
 * Covers the two small records kept in the application folder: the pointer naming the data home,
 * and the JSON journal of a move in progress. Each is written, read back and compared byte for
 * byte, so the on-disk format is fixed as well as the round trip. The tests also separate three
 * outcomes that callers must tell apart: a value, no value, and a failure.
 */
#include <gtest/gtest.h>

#include "data_home/home_records.hpp"
#include "temp_tree.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;
using HomeRecords = TempTree;

TEST_F(HomeRecords, PointerIsTrimmedAndEmptyMeansNone) {
  // The outer dereference opens the expected and leaves the optional, so a missing file is a
  // success that holds no path, not an error.
  EXPECT_EQ(*read_data_home_pointer(root_), std::nullopt);  // no file
  struct Case {
    const char* content;
    std::optional<fs::path> expected;
  };
  // Only the ends are trimmed: the space inside "My Data" stays, while a file holding nothing but
  // whitespace reads as no pointer.
  const Case cases[] = {
      {"/home/u/Pemblor", fs::path("/home/u/Pemblor")},
      {"  /home/u/My Data \n", fs::path("/home/u/My Data")},
      {"", std::nullopt},
      {" \n\t", std::nullopt},
  };
  for (const Case& c : cases) {
    put(root_ / "data-home.txt", c.content);
    auto pointer = read_data_home_pointer(root_);
    ASSERT_OK(pointer) << c.content;
    EXPECT_EQ(*pointer, c.expected) << c.content;
  }
  ASSERT_OK(write_data_home_pointer(root_, "/x/数据 home"));
  EXPECT_EQ(read(root_ / "data-home.txt"), "/x/数据 home");
}

TEST_F(HomeRecords, UnreadablePointerIsAFailure) {
  // A folder in the file's place exists but cannot be read as text, which must be reported and not
  // taken for "no pointer".
  fs::create_directories(root_ / "data-home.txt");
  auto pointer = read_data_home_pointer(root_);
  ASSERT_FALSE(pointer);
  EXPECT_EQ(pointer.error(), "无法读取保存位置：Is a directory");
}

TEST_F(HomeRecords, JournalIsCompactJsonInMemberOrder) {
  // With no record of created entries, the "created" member is left out of the JSON altogether.
  const MoveState state{"/a/旧", "/b/Pemblor", MoveStage::copied};
  ASSERT_OK(write_move_state(root_, state));
  EXPECT_EQ(read(root_ / "data-home-move.json"), R"({"from":"/a/旧","to":"/b/Pemblor","stage":"copied"})");
  auto back = parse_move_state(read(root_ / "data-home-move.json"));
  ASSERT_OK(back);
  EXPECT_EQ(back->from, state.from);
  EXPECT_EQ(back->to, state.to);
  EXPECT_EQ(back->stage, MoveStage::copied);
  clear_move_state(root_);
  EXPECT_FALSE(fs::exists(root_ / "data-home-move.json"));
  clear_move_state(root_);  // already gone: no complaint
}

TEST_F(HomeRecords, JournalRecordsWhatTheMoveCreatedAfterItsOwnMembers) {
  const MoveState state{"/a", "/b/Pemblor", MoveStage::copied, CreatedInTarget{false, {"profiles", "backups/b1.db"}}};
  ASSERT_OK(write_move_state(root_, state));
  EXPECT_EQ(read(root_ / "data-home-move.json"),
            R"({"from":"/a","to":"/b/Pemblor","stage":"copied","created":{"target":false,"entries":["profiles","backups/b1.db"]}})");
  auto back = parse_move_state(read(root_ / "data-home-move.json"));
  ASSERT_TRUE(back && back->created);
  EXPECT_FALSE(back->created->target);
  EXPECT_EQ(back->created->entries, (std::vector<fs::path>{"profiles", "backups/b1.db"}));

  // An older journal has no record; one that could reach outside the target counts as none.
  const std::string head = R"({"from":"/a","to":"/b","stage":"copying")";
  // Each tail completes the same valid head, so parsing succeeds and only the record is dropped.
  // "a/../../x" enters one folder and climbs two, ending outside the target; "/etc" would replace
  // the target when joined to it, and "" would name the target itself. One bad entry discards the
  // whole record.
  for (const std::string& tail : {std::string("}"), std::string(R"(,"created":{"target":true}})"),
                                  std::string(R"(,"created":{"target":1,"entries":[]}})"),
                                  std::string(R"(,"created":{"target":false,"entries":["../x"]}})"),
                                  std::string(R"(,"created":{"target":false,"entries":["a/../../x"]}})"),
                                  std::string(R"(,"created":{"target":false,"entries":["/etc"]}})"),
                                  std::string(R"(,"created":{"target":false,"entries":[""]}})"),
                                  std::string(R"(,"created":["profiles"]})")}) {
    auto parsed = parse_move_state(head + tail);
    ASSERT_OK(parsed) << tail;
    EXPECT_FALSE(parsed->created) << tail;
  }
  // An empty list is still a record: it says the move made the target but has listed no entries,
  // which differs from having no record.
  auto made = parse_move_state(head + R"(,"created":{"target":true,"entries":[]}})");
  ASSERT_TRUE(made && made->created);
  EXPECT_TRUE(made->created->target);
}

TEST(MoveJournal, ParsingAcceptsExtraMembersAndRejectsTheRest) {
  auto extra = parse_move_state(R"({"stage":"switched","to":"/t","from":"/f","version":2})");
  ASSERT_OK(extra);
  EXPECT_EQ(extra->stage, MoveStage::switched);
  // Stage names are matched exactly, so "Copied" fails like the unknown "done". The other rows
  // lack a member, have a number for a path, are cut short, or are not an object.
  for (const char* bad : {R"({"from":"/f","to":"/t"})", R"({"from":"/f","to":"/t","stage":"done"})",
                          R"({"from":"/f","to":"/t","stage":"Copied"})", R"({"from":1,"to":"/t","stage":"copied"})",
                          R"({"from":"/f","to":"/t","stage":"copied")", "[]", ""}) {
    auto parsed = parse_move_state(bad);
    EXPECT_FALSE(parsed) << bad;
    if (!parsed) {
      EXPECT_FALSE(parsed.error().empty()) << bad;
    }
  }
}

}  // namespace
}  // namespace velmora::data_home
