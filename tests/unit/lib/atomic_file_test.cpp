#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::lib {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora-lib-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::size_t entries(const fs::path& p) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
  }
  fs::path root_;
};

TEST_F(TempFolder, ReplacesContentAndLeavesNoTemporary) {
  const fs::path target = root_ / "session-active";
  ASSERT_OK(write_text_atomically(target, "first, a longer text"));
  ASSERT_OK(write_text_atomically(target, "2nd"));
  EXPECT_EQ(read(target), "2nd");
  EXPECT_EQ(entries(root_), 1u);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TempFolder, FailureLeavesTheTargetAndNoTemporary) {
  const fs::path target = root_ / "state.json";
  ASSERT_OK(write_text_atomically(target, "old"));
  if (::geteuid() != 0) {
    // A folder that refuses new entries: the temporary cannot be created.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(write_text_atomically(target, "new"));
    fs::permissions(root_, fs::perms::owner_all);
    EXPECT_EQ(read(target), "old");
  }
  // A folder in the target's place: the rename fails and the temporary is removed.
  const fs::path blocked = root_ / "blocked";
  fs::create_directories(blocked / "inside");
  auto result = write_text_atomically(blocked, "x");
  EXPECT_FALSE(result);
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_EQ(entries(root_), 2u);
  EXPECT_FALSE(write_text_atomically(root_ / "missing" / "file", "x"));
}

TEST_F(TempFolder, PrivateFoldersAreCreatedWithParentsAndMode0700) {
  const fs::path deep = root_ / "a" / "b" / "c";
  ASSERT_OK(create_private_folders(deep));
  for (const fs::path& p : {root_ / "a", root_ / "a" / "b", deep}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
  }
  EXPECT_OK(create_private_folders(deep));  // already there
  std::ofstream(root_ / "file") << "x";
  auto blocked = create_private_folders(root_ / "file" / "sub");
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("file"), std::string::npos);
}

}  // namespace
}  // namespace velmora::lib
