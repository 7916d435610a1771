/*
 * Pins down how a start picks the data home: an unfinished move is settled first, then the saved
 * pointer is followed, and without a pointer existing data is looked for in and around the app
 * data folder before an empty default home is made. The tests lay out a tree under root_, call
 * resolve_data_home(app_), and compare the result with what is left on disk: pointer, marker file,
 * journal and the folders themselves.
 */
#include <gtest/gtest.h>

#include "data_home/home_records.hpp"
#include "data_home/layout.hpp"
#include "data_home/resolve.hpp"
#include "temp_tree.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

class Resolve : public TempTree {
 protected:
  void SetUp() override {
    // Apart from root_ this only names paths. None of the three folders exists until a test or the
    // resolver makes it, so a test that adds nothing starts from an empty machine.
    TempTree::SetUp();
    share_ = root_ / "share";
    app_ = share_ / "cn.velmora.desktop";
    default_home_ = share_ / "Pemblor";
  }
  // Writes enough for a folder to count as holding account data: a database and an owner mark with
  // the same id. The database is plain text naming the id, so a test can tell by content whose
  // data ended up where.
  static void give_account(const fs::path& home, const std::string& id = "acct") {
    put(home / "profiles" / id / "velmora.db", "db of " + id);
    put(home / "profiles" / id / ".owner", id);
  }
  std::optional<fs::path> pointer() { return *read_data_home_pointer(app_); }

  fs::path share_;
  fs::path app_;
  fs::path default_home_;
};

TEST_F(Resolve, EmptyMachineGetsAMarkedDefaultHome) {
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, default_home_);
  EXPECT_EQ(read(default_home_ / ".pemblor-home"), "Pemblor");
  EXPECT_EQ(pointer(), default_home_);
  // Masking with perms::all keeps the nine rwx bits and drops setgid and the like, which a folder
  // may inherit from its parent. What remains must be 0700.
  EXPECT_EQ(fs::status(app_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(default_home_).permissions() & fs::perms::all, fs::perms::owner_all);
  // The next start follows the pointer to the same place.
  EXPECT_EQ(*resolve_data_home(app_), default_home_);
}

TEST_F(Resolve, DataInTheAppDataFolderItselfStaysThere) {
  put(app_ / "velmora.db", "old single space");
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, app_);
  EXPECT_EQ(pointer(), app_);
  EXPECT_EQ(read(app_ / ".pemblor-home"), "Pemblor");
  EXPECT_FALSE(fs::exists(default_home_));
}

TEST_F(Resolve, TheOneFolderWithDataBesideTheAppDataFolderIsMovedIn) {
  // No pointer is saved and just one neighbour holds data, so the choice is unambiguous and the
  // folder may be moved to the default place. The journal must be gone afterwards, or the next
  // start would take the move for an interrupted one.
  const fs::path older = share_ / "Pemblor数据";
  give_account(older);
  put(older / "velmora.db-wal", "");
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, fs::canonical(default_home_));
  EXPECT_EQ(read(default_home_ / "profiles" / "acct" / "velmora.db"), "db of acct");
  EXPECT_FALSE(fs::exists(older));
  EXPECT_EQ(pointer(), default_home_);
  EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));
}

TEST_F(Resolve, OlderNameInsideAnotherFolderIsFoundToo) {
  // The data folder lies one level deeper here. It alone is moved; the folder around it stays,
  // even though it is now empty.
  give_account(share_ / "some-folder" / "Pemblor数据");
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(read(default_home_ / "profiles" / "acct" / ".owner"), "acct");
  EXPECT_FALSE(fs::exists(share_ / "some-folder" / "Pemblor数据"));
  EXPECT_TRUE(fs::exists(share_ / "some-folder"));
}

TEST_F(Resolve, TwoFoldersWithDataAreLeftAloneForAnEmptyHome) {
  give_account(share_ / "Pemblor数据", "a");
  // A second candidate. With two folders holding data the start cannot tell which one is meant, so
  // it moves neither and begins with an empty home.
  give_account(share_ / std::string(64, 'a'), "b");
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, default_home_);
  EXPECT_FALSE(holds_account_data(default_home_));
  EXPECT_TRUE(holds_account_data(share_ / "Pemblor数据"));
  EXPECT_TRUE(holds_account_data(share_ / std::string(64, 'a')));
}

TEST_F(Resolve, FoundDataThatCannotBeMovedIsAdoptedWhereItIs) {
  const fs::path older = share_ / "Pemblor数据";
  give_account(older);
  // A link inside the tree makes the move refuse. The start then falls back to using the folder in
  // place: it is marked and the pointer names it, with no half-made default home or staging folder
  // left over.
  fs::create_symlink("/etc/hostname", older / "profiles" / "acct" / "link");
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, fs::canonical(older));
  EXPECT_EQ(pointer(), older);
  EXPECT_EQ(read(older / ".pemblor-home"), "Pemblor");
  EXPECT_FALSE(is_data_home(default_home_));
  EXPECT_FALSE(fs::exists(share_ / ".pemblor-moving"));
}

TEST_F(Resolve, PointerToAMovedHome) {
  const fs::path moved = root_ / "disk" / "Pemblor";
  // This home has data but no marker file yet. Following the pointer must accept it all the same
  // and add the marker.
  give_account(moved);
  give_account(share_ / "Pemblor数据", "stale");  // ignored: the pointed home has data
  ASSERT_OK(write_data_home_pointer(app_, moved));
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, moved);
  EXPECT_EQ(read(moved / ".pemblor-home"), "Pemblor");
  EXPECT_TRUE(fs::exists(share_ / "Pemblor数据"));
}

TEST_F(Resolve, PointerToNothingStopsTheStart) {
  const fs::path gone = root_ / "unplugged" / "Pemblor";
  give_account(share_ / "Pemblor数据");  // no fallback is tried
  ASSERT_OK(write_data_home_pointer(app_, gone));
  auto home = resolve_data_home(app_);
  ASSERT_FALSE(home);
  // Falling back to the other folder would silently open different data, so the start stops
  // instead. resolve_data_home() puts its own prefix before the reason that prepare_data_home()
  // returns bare.
  EXPECT_EQ(home.error(), "无法确定数据保存位置：自定义保存位置不可访问或校验失败，已停止加载：" + gone.string());
  EXPECT_EQ(prepare_data_home(app_).error(), "自定义保存位置不可访问或校验失败，已停止加载：" + gone.string());
}

TEST_F(Resolve, BrokenJournalStopsTheStart) {
  fs::create_directories(app_);
  // Well-formed JSON, but "half" is no known stage. The start refuses to guess whether to finish
  // or undo the move.
  put(app_ / "data-home-move.json", R"({"from":"/a","to":"/b","stage":"half"})");
  auto home = resolve_data_home(app_);
  ASSERT_FALSE(home);
  EXPECT_TRUE(home.error().starts_with("无法确定数据保存位置：搬家状态损坏：")) << home.error();
}

// The states an interrupted move leaves behind, and what the next start makes of them.
TEST_F(Resolve, InterruptedMoveIsFinishedOrUndone) {
  enum class Pointer { from, to, none };
  struct Case {
    const char* stage;
    Pointer pointer;
    bool target_in_place;  // the copy reached the target
    bool finished;
  };
  // In these rows a move is finished when the stage is past "copying", the target is in place and
  // the pointer does not name the source. Otherwise it is undone. For example "copied" with the
  // pointer still at the source goes back, while "switched" without a pointer goes forward and the
  // pointer is written anew.
  const Case cases[] = {
      {"copying", Pointer::from, false, false},
      {"copying", Pointer::to, true, false},  // a copy still running may be partial: never finished
      {"copied", Pointer::from, true, false},
      {"copied", Pointer::to, true, true},
      {"switched", Pointer::to, true, true},
      {"switched", Pointer::none, true, true},
      {"switched", Pointer::to, false, false},  // the target is gone: back to the source
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + " pointer=" + std::to_string(static_cast<int>(c.pointer)) +
                 " in_place=" + std::to_string(c.target_in_place));
    // The rows share one test and so one root_; without this, folders and the pointer of the
    // previous row would decide the next one.
    fs::remove_all(root_);
    const fs::path from = default_home_;
    const fs::path to = root_ / "disk" / "Pemblor";
    const fs::path staging = root_ / "disk" / ".pemblor-moving";
    put(from / ".pemblor-home", "Pemblor");
    give_account(from);
    // The staging folder sits beside the target and is present in every row, because it has to
    // disappear whether the move is finished or undone.
    put(staging / "profiles" / "acct" / "velmora.db", "partial");
    if (c.target_in_place) {
      put(to / ".pemblor-home", "Pemblor");
      give_account(to);
      // A file that is not part of a data home. Undoing may take the copied data out of the target
      // but must leave this, so the target folder cannot simply be deleted whole.
      put(to / "notes-of-the-user.txt", "kept");
    }
    if (c.pointer != Pointer::none) {
      ASSERT_OK(write_data_home_pointer(app_, c.pointer == Pointer::from ? from : to));
    }
    // Written as raw text with just from, to and stage. The paths are pasted in unescaped, which
    // holds as long as the temporary folder's path has no quote or backslash.
    put(app_ / "data-home-move.json",
        R"({"from":")" + from.string() + R"(","to":")" + to.string() + R"(","stage":")" + c.stage + R"("})");

    auto home = resolve_data_home(app_);
    ASSERT_OK(home);
    EXPECT_FALSE(fs::exists(app_ / "data-home-move.json"));
    EXPECT_FALSE(fs::exists(staging));
    if (c.finished) {
      EXPECT_EQ(*home, to);
      EXPECT_EQ(pointer(), to);
      EXPECT_FALSE(fs::exists(from));
      EXPECT_EQ(read(to / "profiles" / "acct" / "velmora.db"), "db of acct");
    } else {
      EXPECT_EQ(*home, from);
      EXPECT_EQ(pointer(), from);
      EXPECT_EQ(read(from / "profiles" / "acct" / "velmora.db"), "db of acct");
      EXPECT_FALSE(is_data_home(to));
      if (c.target_in_place) {
        EXPECT_EQ(read(to / "notes-of-the-user.txt"), "kept");
      }
    }
  }
}

// A journal written before moves recorded what they made: the known data entries of the target go,
// but never a data file or backup package, nor the folder holding one.
TEST_F(Resolve, UndoingAMoveOfAnOlderJournalKeepsDataFilesAndBackups) {
  const fs::path from = default_home_;
  const fs::path to = root_ / "disk" / "Pemblor";
  give_account(from);
  put(to / ".pemblor-home", "Pemblor");
  give_account(to);
  put(to / "backups" / "b1.db", "copied");
  put(to / "backups" / "Pemblor_all_20260101_120000.pblbackup", "package");
  // The upper-case extension must count as a data file too, so the match cannot depend on case.
  put(to / "profiles" / "acct" / "exports" / "Pemblor数据-1.PBLDATA", "data file");
  put(to / "readme.txt", "kept");
  ASSERT_OK(write_data_home_pointer(app_, from));
  put(app_ / "data-home-move.json", R"({"from":")" + from.string() + R"(","to":")" + to.string() + R"(","stage":"copied"})");

  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, from);
  // Comparing the whole listing proves both halves: the marker, database, owner mark and b1.db are
  // gone, and the folders that remain are those leading to a kept file.
  EXPECT_EQ(listing(to), (std::set<std::string>{"backups/", "backups/Pemblor_all_20260101_120000.pblbackup=package",
                                                "profiles/", "profiles/acct/", "profiles/acct/exports/",
                                                "profiles/acct/exports/Pemblor数据-1.PBLDATA=data file",
                                                "readme.txt=kept"}));
}

TEST_F(Resolve, FinishingAMoveOutOfTheAppDataFolderKeepsItsRecords) {
  const fs::path to = root_ / "disk" / "Pemblor";
  put(app_ / ".pemblor-home", "Pemblor");
  give_account(app_);
  put(app_ / "force-reveal-once", "");
  put(to / ".pemblor-home", "Pemblor");
  give_account(to);
  ASSERT_OK(write_data_home_pointer(app_, to));
  // app_ appears twice: as the folder that keeps the journal and as the source of the move.
  // Finishing must therefore take the data out of it without deleting the folder, which still
  // holds the pointer and other records.
  ASSERT_OK(write_move_state(app_, {app_, to, MoveStage::switched}));
  auto home = resolve_data_home(app_);
  ASSERT_OK(home);
  EXPECT_EQ(*home, to);
  EXPECT_FALSE(is_data_home(app_));
  EXPECT_EQ(pointer(), to);
  EXPECT_TRUE(fs::exists(app_ / "force-reveal-once"));
}

}  // namespace
}  // namespace velmora::data_home
