/*
 * Runs the file and folder writers against a real temporary directory and judges them by what is
 * on disk afterwards: content, mode bits, link targets and the number of entries. The fixture
 * gives a test its own root folder and clears it away at the end, and small helpers read files
 * back and report modes. Successful calls and refused ones are both followed by such checks,
 * because a refusal must also leave what was there untouched. Umask and folder permissions are
 * changed along the way and put back, since later steps depend on them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"

namespace velmora::lib {
namespace {

namespace fs = std::filesystem;

// The folder name joins the process id and the test name, so test processes running side by side
// do not share a folder.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora-lib-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would spoil the entry counts;
    // remove_all accepts a missing path.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // If a test ends while the root is read-only, its entries could not be deleted, so owner
    // access comes back first. The error_code overloads keep teardown from throwing.
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a
  // mismatch with the non-empty text expected.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts direct children under whatever name, hidden ones included, so a leftover temporary is
  // noticed without knowing what it is called.
  static std::size_t entries(const fs::path& p) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
  }
  fs::path root_;
};

TEST_F(TempFolder, ReplacesContentAndLeavesNoTemporary) {
  const fs::path target = root_ / "session-active";
  ASSERT_TRUE(write_text_atomically(target, "first, a longer text"));
  // The second text is shorter on purpose: writing over the old bytes without truncating would
  // leave "2ndst, a longer text".
  ASSERT_TRUE(write_text_atomically(target, "2nd"));
  EXPECT_EQ(read(target), "2nd");
  EXPECT_EQ(entries(root_), 1u);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TempFolder, FailureLeavesTheTargetAndNoTemporary) {
  const fs::path target = root_ / "state.json";
  ASSERT_TRUE(write_text_atomically(target, "old"));
  // Root is not held back by permission bits, so the refused write would succeed and the check
  // would fail for the wrong reason.
  if (::geteuid() != 0) {
    // A folder that refuses new entries: the temporary cannot be created.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write_text_atomically(target, "new"));
    // Write access has to return here because the steps below create more entries in the root.
    fs::permissions(root_, fs::perms::owner_all);
    EXPECT_EQ(read(target), "old");
  }
  // A folder in the target's place: the rename fails and the temporary is removed.
  const fs::path blocked = root_ / "blocked";
  // The inner folder makes it visible that the contents survived, not just the name.
  fs::create_directories(blocked / "inside");
  auto result = write_text_atomically(blocked, "x");
  EXPECT_FALSE(result);
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  // The two entries are state.json and blocked; a third would be a temporary left behind by the
  // failed rename.
  EXPECT_EQ(entries(root_), 2u);
  // The parent folder does not exist, and the writer is expected to fail rather than create it.
  EXPECT_FALSE(write_text_atomically(root_ / "missing" / "file", "x"));
}

// Runs `body` under each umask a user may have set, the most permissive first.
template <typename Body>
void under_each_umask(Body body) {
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    // The umask belongs to the whole process. A failed ASSERT inside the body returns from the
    // body alone, so the mask is still restored.
    const mode_t saved = ::umask(mask);
    body(mask);
    ::umask(saved);
  }
}

// Reads the mode of the path itself, without following a link, and drops the set-id and sticky
// bits so that comparisons see just the nine access bits.
fs::perms mode_of(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }

TEST_F(TempFolder, WrittenFilesAndMadeFoldersArePrivateWhateverTheUmask) {
  under_each_umask([&](mode_t mask) {
    // The mask is printed in decimal, so 022 gives "umask-18" and 077 gives "umask-63"; separate
    // folders mean nothing is reused from the previous mask.
    const fs::path at = root_ / ("umask-" + std::to_string(mask));
    // This also creates the folder named after the mask, which the two file writes below need.
    ASSERT_TRUE(create_private_folders(at / "a" / "b"));
    ASSERT_TRUE(write_new_file(at / "new", "n"));
    ASSERT_TRUE(write_text_atomically(at / "replaced", "r"));
    for (const fs::path& folder : {at, at / "a", at / "a" / "b"}) {
      EXPECT_EQ(mode_of(folder), fs::perms::owner_all) << folder;
    }
    for (const fs::path& file : {at / "new", at / "replaced"}) {
      EXPECT_EQ(mode_of(file), fs::perms::owner_read | fs::perms::owner_write) << file;
    }
  });
}

TEST_F(TempFolder, NewFilesAreNeverWrittenOverAnythingOrThroughALink) {
  std::ofstream(root_ / "elsewhere") << "theirs";
  fs::create_symlink(root_ / "elsewhere", root_ / "link");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");
  fs::create_directory(root_ / "folder");
  std::ofstream(root_ / "file") << "old";
  // The dangling link matters most: an open that followed it would create "nowhere" and report
  // success.
  for (const char* name : {"link", "dangling", "folder", "file"}) {
    auto written = write_new_file(root_ / name, "new");
    ASSERT_FALSE(written) << name;
    EXPECT_NE(written.error().find(name), std::string::npos) << written.error();
  }
  EXPECT_EQ(read(root_ / "elsewhere"), "theirs");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
  EXPECT_EQ(read(root_ / "file"), "old");
  ASSERT_TRUE(write_new_file(root_ / "fresh", "content"));
  EXPECT_EQ(read(root_ / "fresh"), "content");
}

TEST_F(TempFolder, FoldersWrittenIntoAreTightenedAndMustNotBeLinks) {
  fs::create_directories(root_ / "open" / "inside");
  // Starting from 0777 makes the tightening to 0700 observable.
  fs::permissions(root_ / "open", fs::perms::all);
  ASSERT_TRUE(make_private_folder(root_ / "open"));
  EXPECT_EQ(mode_of(root_ / "open"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_directory(root_ / "open" / "inside"));
  ASSERT_TRUE(make_private_folder(root_ / "made" / "deep"));
  EXPECT_EQ(mode_of(root_ / "made" / "deep"), fs::perms::owner_all);
  // Only access is taken away: a folder its owner made read-only stays so.
  fs::create_directory(root_ / "read-only");
  fs::permissions(root_ / "read-only", static_cast<fs::perms>(0555));
  ASSERT_TRUE(make_private_folder(root_ / "read-only"));
  // Clearing the group and other bits of 0555 leaves 0500; simply setting 0700 would have handed
  // write access back to the owner.
  EXPECT_EQ(mode_of(root_ / "read-only"), static_cast<fs::perms>(0500));

  fs::create_directory(root_ / "theirs");
  // 0755 differs from 0700, so a call that followed the link and tightened its target would be
  // caught by the mode check further down.
  fs::permissions(root_ / "theirs", static_cast<fs::perms>(0755));
  fs::create_directory_symlink(root_ / "theirs", root_ / "linked");
  std::ofstream(root_ / "plain") << "x";
  for (const char* name : {"linked", "plain"}) {
    auto made = make_private_folder(root_ / name);
    ASSERT_FALSE(made) << name;
    EXPECT_NE(made.error().find(name), std::string::npos) << made.error();
  }
  EXPECT_EQ(mode_of(root_ / "theirs"), static_cast<fs::perms>(0755));
  // The folders above may be reached through a link.
  ASSERT_TRUE(make_private_folder(root_ / "linked" / "below"));
  EXPECT_TRUE(fs::is_directory(root_ / "theirs" / "below"));
}

TEST_F(TempFolder, PrivateFoldersAreCreatedWithParentsAndMode0700) {
  const fs::path deep = root_ / "a" / "b" / "c";
  ASSERT_TRUE(create_private_folders(deep));
  // Each level made on the way is checked, since private leaves under open parents would otherwise
  // pass.
  for (const fs::path& p : {root_ / "a", root_ / "a" / "b", deep}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
  }
  EXPECT_TRUE(create_private_folders(deep));  // already there
  std::ofstream(root_ / "file") << "x";
  // A regular file stands where a parent folder is needed, so nothing can be created below it.
  auto blocked = create_private_folders(root_ / "file" / "sub");
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("file"), std::string::npos);
}

}  // namespace
}  // namespace velmora::lib
