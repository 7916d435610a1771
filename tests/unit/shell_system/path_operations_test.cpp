// Path operations: base folders from the environment, and the string rules of paths.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "call_operation.hpp"
#include "scoped_env.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::shell_system_test {
namespace {

namespace fs = std::filesystem;

// Runs path commands through call_operation and compares each complete Result, a value or an error
// text, with the expected one. Most cases are table rows that check_cases walks; the string rules
// need no setup, while the folder rules run in a fixture whose SetUp fixes the environment before
// a command reads it. Where the right answer depends on the running process, such as its working
// folder or its executable, the test computes the expected text itself.
struct Case {
  const char* command;
  Json args;
  Result expected;
};

// Rows share one assertion, so the message prints the command, its arguments and the outcome to
// tell which row failed. EXPECT_EQ lets the remaining rows run after a mismatch.
void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto r = call_operation(commands::AppHandle{}, c.command, c.args);
    EXPECT_EQ(r, c.expected) << c.command << " " << c.args.dump() << " -> "
                             << (r ? r->dump() : "error: " + r.error());
  }
}

// Builds the error side of a Result, so refusals can stand in the same table as values. The text
// is compared in full, which makes the wording of an error part of what is tested.
Result fails(std::string text) { return std::unexpected(std::move(text)); }

TEST(PathOperations, StringRules) {
  // An absolute part restarts resolve but not join. Resolving /x, y, /base, c/./d and .. drops
  // everything before /base, reaches /base/c/d and steps back to /base/c, while joining a and /b
  // gives a/b. Leading .. parts survive in a relative path but vanish at the root. A leading dot
  // alone starts no extension, so .bashrc has none, and basename takes ext with or without its
  // dot.
  check_cases({
      {"plugin:path|normalize", {{"path", "/a//b/./c/../d/"}}, Json("/a/b/d")},
      {"plugin:path|normalize", {{"path", "/../.."}}, Json("/")},
      {"plugin:path|normalize", {{"path", "../a/../../b"}}, Json("../../b")},
      {"plugin:path|normalize", {{"path", "a/.."}}, Json(".")},
      {"plugin:path|normalize", {{"path", ""}}, Json(".")},
      {"plugin:path|normalize", {{"path", "备忘/图片/../笔记.txt"}}, Json("备忘/笔记.txt")},
      {"plugin:path|join", {{"paths", {"/home/u", "", "notes", "../todo.json"}}}, Json("/home/u/todo.json")},
      {"plugin:path|join", {{"paths", {"a", "/b"}}}, Json("a/b")},
      {"plugin:path|join", {{"paths", Json::array()}}, Json(".")},
      {"plugin:path|resolve", {{"paths", {"/x", "y", "/base", "c/./d", ".."}}}, Json("/base/c")},
      {"plugin:path|dirname", {{"path", "/a/b/c.txt"}}, Json("/a/b")},
      {"plugin:path|dirname", {{"path", "/a"}}, Json("/")},
      {"plugin:path|dirname", {{"path", "c.txt"}}, Json(".")},
      {"plugin:path|dirname", {{"path", "/"}}, fails("path has no parent")},
      {"plugin:path|dirname", {{"path", "../.."}}, fails("path has no parent")},
      {"plugin:path|extname", {{"path", "/a/b.tar.gz"}}, Json("gz")},
      {"plugin:path|extname", {{"path", "/a/.bashrc"}}, fails("path has no extension")},
      {"plugin:path|extname", {{"path", "/a.d/file"}}, fails("path has no extension")},
      {"plugin:path|extname", {{"path", "name."}}, fails("path has no extension")},
      {"plugin:path|extname", {{"path", "/"}}, fails("path has no file name")},
      {"plugin:path|basename", {{"path", "/a/b/c.txt/"}}, Json("c.txt")},
      {"plugin:path|basename", {{"path", "/a/b/c.txt"}, {"ext", "txt"}}, Json("c")},
      {"plugin:path|basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, Json("c")},
      {"plugin:path|basename", {{"path", "/a/b/.txt"}, {"ext", ".txt"}}, Json(".txt")},
      {"plugin:path|basename", {{"path", "/a/b/c.md"}, {"ext", "txt"}}, Json("c.md")},
      {"plugin:path|basename", {{"path", "/"}}, fails("path has no file name")},
      {"plugin:path|is_absolute", {{"path", "/a"}}, Json(true)},
      {"plugin:path|is_absolute", {{"path", "a/b"}}, Json(false)},
      {"plugin:path|is_absolute", {{"path", ""}}, Json(false)},
      // Bad arguments.
      {"plugin:path|normalize", Json::object(),
       fails("invalid args `path` for command `plugin:path|normalize`: command plugin:path|normalize missing required key path")},
      {"plugin:path|join", {{"paths", "a/b"}},
       fails("invalid args `paths` for command `plugin:path|join`: invalid type: string \"a/b\", expected a sequence")},
      {"plugin:path|is_absolute", {{"path", 5}},
       fails("invalid args `path` for command `plugin:path|is_absolute`: invalid type: integer `5`, expected a string")},
  });
}

TEST(PathOperations, ResolveWithoutAnAbsolutePartStartsAtTheWorkingFolder) {
  const std::string cwd = fs::current_path().native();
  // The part b/.. cancels itself, leaving only a below the working folder. At the root, adding /a
  // to the folder would give //a, hence the separate case.
  EXPECT_EQ(call_operation({}, "plugin:path|resolve", {{"paths", {"a", "b/.."}}}), Json(cwd == "/" ? "/a" : cwd + "/a"));
}

// Fixture that points the XDG variables at a private tree, so the expected folders do not depend
// on the account running the tests.
class BaseDirectories : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. The path is kept in a
    // member because TMPDIR is unset below, after which asking for the temporary folder again
    // could give a different place.
    root = fs::temp_directory_path() / ("velmora-paths-" + std::to_string(::getpid()));
    // Only config is created, since a test writes a file there; data is merely named by its
    // variable.
    fs::create_directories(root / "config");
    // A home with non-ASCII characters shows that they come through unchanged in the resolved
    // paths.
    env.set("HOME", "/home/小明");
    env.set("XDG_DATA_HOME", (root / "data").native());
    env.set("XDG_CONFIG_HOME", (root / "config").native());
    env.set("XDG_CACHE_HOME", "relative/cache");  // invalid: ignored
    // With no value there is nothing to fall back on: the runtime folder is expected to be an
    // unknown path, whereas a missing TMPDIR gives /tmp.
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", std::nullopt);
  }
  // Tests in one process share the same root name, so a tree left behind would carry its
  // user-dirs.dirs into the next test.
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
  ScopedEnv env;
};

TEST_F(BaseDirectories, ResolveFromTheEnvironmentAndTheUserDirsFile) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before any command reads it.
  std::ofstream(root / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                                                      << "XDG_DOWNLOAD_DIR=\"/srv/downloads/\"\n";
  const std::string data = (root / "data").native();
  const std::string config = (root / "config").native();
  // The desktop entry has its $HOME expanded and the download entry loses its trailing slash. The
  // document folder has no entry and falls back to Documents under HOME, just as the relative
  // cache setting gives way to .cache there. Names are case-sensitive: AppData is refused as an
  // argument, unlike runtime, which is a valid name without a folder.
  check_cases({
      {"plugin:path|resolve_directory", {{"directory", "appData"}}, Json(data + "/cn.velmora.desktop")},
      {"plugin:path|resolve_directory", {{"directory", "appData"}, {"path", "images/../a.png"}},
       Json(data + "/cn.velmora.desktop/a.png")},
      {"plugin:path|resolve_directory", {{"directory", "appConfig"}}, Json(config + "/cn.velmora.desktop")},
      {"plugin:path|resolve_directory", {{"directory", "appCache"}}, Json("/home/小明/.cache/cn.velmora.desktop")},
      {"plugin:path|resolve_directory", {{"directory", "appLog"}}, Json(data + "/cn.velmora.desktop/logs")},
      {"plugin:path|resolve_directory", {{"directory", "home"}, {"path", nullptr}}, Json("/home/小明")},
      {"plugin:path|resolve_directory", {{"directory", "desktop"}}, Json("/home/小明/桌面")},
      {"plugin:path|resolve_directory", {{"directory", "download"}}, Json("/srv/downloads")},
      {"plugin:path|resolve_directory", {{"directory", "document"}}, Json("/home/小明/Documents")},
      {"plugin:path|resolve_directory", {{"directory", "temp"}}, Json("/tmp")},
      {"plugin:path|resolve_directory", {{"directory", "runtime"}}, fails("unknown path")},
      {"plugin:path|resolve_directory", {{"directory", "AppData"}},
       fails("invalid args `directory` for command `plugin:path|resolve_directory`: invalid value: string "
             "\"AppData\", expected a base directory name")},
      {"plugin:path|resolve_directory", {{"directory", 1}},
       fails("invalid args `directory` for command `plugin:path|resolve_directory`: invalid type: integer `1`, "
             "expected a base directory name")},
  });
}

TEST_F(BaseDirectories, WithoutAHomeTheUserFoldersAreUnknown) {
  // These run after SetUp and override it. Both must go for appConfig to be unknown, because
  // either one would be enough to locate it.
  env.set("HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  check_cases({
      {"plugin:path|resolve_directory", {{"directory", "home"}}, fails("unknown path")},
      {"plugin:path|resolve_directory", {{"directory", "picture"}}, fails("unknown path")},
      {"plugin:path|resolve_directory", {{"directory", "appConfig"}}, fails("unknown path")},
      // XDG_DATA_HOME alone still locates the application's data.
      {"plugin:path|resolve_directory", {{"directory", "appData"}}, Json((root / "data").native() + "/cn.velmora.desktop")},
  });
}

TEST_F(BaseDirectories, ResourceIsTheProgramsFolder) {
  auto r = call_operation({}, "plugin:path|resolve_directory", {{"directory", "resource"}});
  // Stops the test on an error, since dereferencing a Result without a value is undefined.
  ASSERT_OK(r);
  // The link names the running executable, here the test program, so its parent is the expected
  // folder wherever the build puts it.
  EXPECT_EQ(*r, Json(fs::read_symlink("/proc/self/exe").parent_path().native()));
}

}  // namespace
}  // namespace velmora::shell_system_test
