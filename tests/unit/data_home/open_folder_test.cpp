/*
 * Checks what the folder-opening functions launch by replacing the real helper programs with
 * recording shell scripts. The fixture narrows PATH to its own bin folder, fake() plants a script
 * there, the code under test runs it, and arguments_of() waits for the record it leaves. Fakes
 * have to be planted before the opener is called, because a program without one is not found.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "data_home/open_folder.hpp"
#include "temp_tree.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Puts fake helper programs first on PATH; each records its arguments, one per line.
class OpenFolder : public TempTree {
 protected:
  void SetUp() override {
    TempTree::SetUp();
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    bin_ = root_ / "bin";
    fs::create_directories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    TempTree::TearDown();
  }
  void fake(const std::string& program, int exit_code) {
    const fs::path script = bin_ / program;
    // The script writes under a .tmp name and then renames, so a record that exists is already
    // complete. mv needs its absolute path because PATH holds nothing but the fakes.
    put(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (root_ / program).string() +
                    ".tmp'\n/bin/mv '" + (root_ / program).string() + ".tmp' '" + (root_ / program).string() +
                    "'\nexit " + std::to_string(exit_code) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string arguments_of(const std::string& program) {
    const fs::path record = root_ / program;
    // Waits up to 500 x 10 ms = 5 s, since the script may still be running when the call under
    // test returns. After a timeout read() gives an empty string and the caller's comparison
    // fails.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read(record);
  }

  std::string saved_path_;
  fs::path bin_;
};

TEST_F(OpenFolder, PathReachesTheOpenerAsOneArgumentWithoutAShell) {
  fake("xdg-open", 0);
  const fs::path odd = root_ / "it's $(touch pwned) ; a \"folder\"";
  fs::create_directories(odd);
  ASSERT_OK(open_in_finder(odd));
  EXPECT_EQ(arguments_of("xdg-open"), odd.string() + "\n");
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

TEST_F(OpenFolder, MissingOpenerIsReported) {
  auto opened = open_in_finder(root_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "无法打开目录：No such file or directory");
}

TEST_F(OpenFolder, RevealAsksTheFileManagerAndFallsBackToTheFolder) {
  fake("gdbus", 1);
  fake("xdg-open", 0);
  const fs::path item = root_ / "数据 'x'" / "velmora.db";
  ASSERT_OK(reveal_in_finder(item));
  const std::string call = arguments_of("gdbus");
  // The record holds one argument per line: the method, the URI list, then an empty argument that
  // prints as a blank line. The exit code 1 of this fake is what sends the call on to xdg-open.
  EXPECT_NE(call.find("org.freedesktop.FileManager1.ShowItems\n['" + file_uri(item) + "']\n\n"), std::string::npos)
      << call;
  EXPECT_EQ(arguments_of("xdg-open"), item.parent_path().string() + "\n");
  // A quote must become %27, or it would end the quoted string in the URI list early. 数 turns into
  // its three UTF-8 bytes, E6 95 B0.
  EXPECT_EQ(file_uri("/a b/'q'/数"), "file:///a%20b/%27q%27/%E6%95%B0");
}

}  // namespace
}  // namespace velmora::data_home
