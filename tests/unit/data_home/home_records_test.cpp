#include <gtest/gtest.h>

#include "data_home/home_records.hpp"
#include "temp_tree.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;
using HomeRecords = TempTree;

TEST_F(HomeRecords, PointerIsTrimmedAndEmptyMeansNone) {
  EXPECT_EQ(*read_data_home_pointer(root_), std::nullopt);  // no file
  struct Case {
    const char* content;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/home/u/Pemblor", fs::path("/home/u/Pemblor")},
      {"  /home/u/My Data \n", fs::path("/home/u/My Data")},
      {"", std::nullopt},
      {" \n\t", std::nullopt},
  };
  for (const Case& c : cases) {
    put(root_ / "data-home.txt", c.content);
    auto pointer = read_data_home_pointer(root_);
    ASSERT_TRUE(pointer) << c.content;
    EXPECT_EQ(*pointer, c.expected) << c.content;
  }
  ASSERT_TRUE(write_data_home_pointer(root_, "/x/数据 home"));
  EXPECT_EQ(read(root_ / "data-home.txt"), "/x/数据 home");
}

TEST_F(HomeRecords, UnreadablePointerIsAFailure) {
  fs::create_directories(root_ / "data-home.txt");
  auto pointer = read_data_home_pointer(root_);
  ASSERT_FALSE(pointer);
  EXPECT_EQ(pointer.error(), "无法读取保存位置：Is a directory");
}

TEST_F(HomeRecords, JournalIsCompactJsonInMemberOrder) {
  const MoveState state{"/a/旧", "/b/Pemblor", MoveStage::copied};
  ASSERT_TRUE(write_move_state(root_, state));
  EXPECT_EQ(read(root_ / "data-home-move.json"), R"({"from":"/a/旧","to":"/b/Pemblor","stage":"copied"})");
  auto back = parse_move_state(read(root_ / "data-home-move.json"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->from, state.from);
  EXPECT_EQ(back->to, state.to);
  EXPECT_EQ(back->stage, MoveStage::copied);
  clear_move_state(root_);
  EXPECT_FALSE(fs::exists(root_ / "data-home-move.json"));
  clear_move_state(root_);  // already gone: no complaint
}

TEST(MoveJournal, ParsingAcceptsExtraMembersAndRejectsTheRest) {
  auto extra = parse_move_state(R"({"stage":"switched","to":"/t","from":"/f","version":2})");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->stage, MoveStage::switched);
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
