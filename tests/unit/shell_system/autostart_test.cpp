// Launch at login: the autostart entry's text, its round trip through a temporary
// XDG_CONFIG_HOME, and the three operations.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "call_operation.hpp"
#include "platform/desktop/xdg_autostart.hpp"
#include "platform/fake/fake_autostart.hpp"
#include "scoped_env.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::shell_system_test {
namespace {

namespace fs = std::filesystem;
using platform::desktop::autostart_entry;
using platform::desktop::entry_enabled;
using platform::desktop::exec_argument;
using platform::desktop::XdgAutostart;

// Exercises the launch-at-login entry at three levels. The pure text functions are checked against
// tables, with no file involved. The fixture then points the configuration folder at a temporary
// directory and lets the service write, read and remove a real entry, which the tests inspect on
// disk. Last, the same service, or a failing fake, is reached through the shell operations, where
// results become JSON and errors stay texts.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The expected strings carry C++ escaping on top of the two layers under test. For say"hi",
// quoting turns each inner quote into \" and the string value then doubles the backslash, so the
// file holds \\" at each place. A percent sign is doubled without causing quotes, while a space,
// an apostrophe, a line break or an empty argument does cause them.
TEST(AutostartEntry, ExecArgumentsAreQuotedAndEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"--velmora-autostart", "--velmora-autostart"},
      {"/opt/Pemblor App/velmora", "\"/opt/Pemblor App/velmora\""},
      {"", "\"\""},
      // Quoting escapes ", `, $ and \ with a backslash; the string value then doubles every
      // backslash, so a literal one becomes four.
      {"say\"hi\"", "\"say\\\\\"hi\\\\\"\""},
      {"$HOME", "\"\\\\$HOME\""},
      {"a\\b", "\"a\\\\\\\\b\""},
      {"`x`", "\"\\\\`x\\\\`\""},
      {"100%", "100%%"},
      {"two\nlines", "\"two\\nlines\""},
      {"it's", "\"it's\""},
  };
  for (const auto& [argument, written] : cases) EXPECT_EQ(exec_argument(argument), written) << argument;
  // The second argument forces the quotes on text that has nothing to escape.
  EXPECT_EQ(exec_argument("/usr/bin/velmora", true), "\"/usr/bin/velmora\"");
}

TEST(AutostartEntry, HasTheProgramQuotedAndTheLaunchArgument) {
  EXPECT_EQ(autostart_entry("/opt/Pemblor App/velmora", {"--velmora-autostart"}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Pemblor\n"
            "Exec=\"/opt/Pemblor App/velmora\" --velmora-autostart\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

// An entry counts only if its own group is present and neither key switches it off. Spaces around
// the equals sign and CRLF line ends must not hide a Hidden=true.
TEST(AutostartEntry, SwitchedOffEntriesDoNotCount) {
  const std::pair<const char*, bool> cases[] = {
      {"[Desktop Entry]\nExec=velmora\n", true},
      {"# c\n[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\r\nHidden = true\r\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\n[Desktop Action x]\nHidden=true\n", true},  // another group's key
      {"[Other]\nExec=velmora\n", false},
      {"", false},
  };
  for (const auto& [text, enabled] : cases) EXPECT_EQ(entry_enabled(text), enabled) << text;
}

// The service member is built before SetUp sets XDG_CONFIG_HOME, yet its files are expected under
// that folder. It therefore has to look the variable up on each call rather than in its
// constructor.
class XdgAutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the name, hence the removal before and after each.
    root = fs::temp_directory_path() / ("velmora-autostart-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Only the root exists at this point. The config folder is left out on purpose, so that
    // enabling must create it.
    env.set("XDG_CONFIG_HOME", (root / "config").native());
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path entry() const { return root / "config" / "autostart" / "velmora.desktop"; }

  fs::path root;
  ScopedEnv env;
  XdgAutostart autostart{"/opt/Pemblor App/velmora", {"--velmora-autostart"}};
};

TEST_F(XdgAutostartTest, RoundTrip) {
  // With no file present the answer is a plain false, not an error.
  EXPECT_EQ(autostart.is_enabled(), false);
  ASSERT_OK(autostart.disable()) << "disabling an absent entry is not an error";

  ASSERT_OK(autostart.enable());  // creates the missing autostart folder
  EXPECT_EQ(read_text(entry()), autostart_entry("/opt/Pemblor App/velmora", {"--velmora-autostart"}));
  EXPECT_EQ(autostart.is_enabled(), true);
  ASSERT_OK(autostart.enable()) << "enabling again replaces the entry";
  // Counts everything in the folder after two writes; exactly one item means only the entry itself
  // is there.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1)
      << "no temporary left beside the entry";

  ASSERT_OK(autostart.disable());
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(autostart.is_enabled(), false);
}

// The appended line falls into the entry's single group, so Hidden=true wins although
// X-GNOME-Autostart-enabled=true still stands above it. Enabling writes the whole text afresh,
// which drops the added line.
TEST_F(XdgAutostartTest, AnEntryTheUserSwitchedOffIsNotEnabled) {
  ASSERT_OK(autostart.enable());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the entry is read again.
  std::ofstream(entry(), std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(autostart.is_enabled(), false);
  ASSERT_OK(autostart.enable());
  EXPECT_EQ(autostart.is_enabled(), true);
}

TEST_F(XdgAutostartTest, HomeIsTheFallbackAndARelativeConfigHomeIsIgnored) {
  env.set("XDG_CONFIG_HOME", "relative");
  env.set("HOME", (root / "home").native());
  ASSERT_OK(autostart.enable());
  EXPECT_TRUE(fs::exists(root / "home" / ".config" / "autostart" / "velmora.desktop"));
  // XDG_CONFIG_HOME is still relative here, so with HOME unusable too no folder is left to fall
  // back on and the query itself fails.
  env.set("HOME", "not-absolute");
  EXPECT_EQ(autostart.is_enabled(), std::unexpected(std::string("HOME is not an absolute path")));
}

TEST_F(XdgAutostartTest, AFolderThatCannotBeMadeFailsWithATextAndLeavesNothing) {
  // A regular file takes the name of the config folder, so no autostart folder can be created
  // beneath it.
  std::ofstream(root / "config") << "a file where the folder should be";
  auto enabled = autostart.enable();
  ASSERT_FALSE(enabled);
  EXPECT_TRUE(enabled.error().starts_with("cannot create ")) << enabled.error();
  EXPECT_EQ(autostart.is_enabled(), false);
}

TEST_F(XdgAutostartTest, TheRunningProgramIsTheTestItself) {
  auto program = platform::desktop::running_program();
  ASSERT_OK(program);
  // Tied to the file name of the test executable; renaming that target means changing this text.
  EXPECT_EQ(program->filename(), "shell_system_tests");
  EXPECT_TRUE(program->is_absolute());
}

TEST_F(XdgAutostartTest, OperationsReachTheEntry) {
  commands::AppHandle app;
  app.autostart = &autostart;
  EXPECT_EQ(call_operation(app, "plugin:autostart|is_enabled"), Json(false));
  EXPECT_EQ(call_operation(app, "plugin:autostart|enable"), Json(nullptr));
  EXPECT_TRUE(fs::exists(entry()));
  // A window other than main may ask for the state as well, in contrast to the helper window
  // refused in the next test.
  EXPECT_EQ(call_operation(app, "plugin:autostart|is_enabled", Json::object(), "note-42"), Json(true));
  EXPECT_EQ(call_operation(app, "plugin:autostart|disable"), Json(nullptr));
  EXPECT_EQ(call_operation(app, "plugin:autostart|is_enabled"), Json(false));
}

// Each operation fails in three ways: the service's own text passes through unchanged, a handle
// without a service gets a fixed text, and a window without the capability is refused. The refusal
// appears even though the fake would fail with "disk full", so the window is judged before the
// service's answer counts.
TEST(AutostartOperations, FailuresAndAMissingServiceAreTexts) {
  platform::fake::FakeAutostart fake;
  commands::AppHandle app;
  app.autostart = &fake;
  fake.fail_with("disk full");
  for (const char* op : {"plugin:autostart|enable", "plugin:autostart|disable", "plugin:autostart|is_enabled"}) {
    EXPECT_EQ(call_operation(app, op), std::unexpected(std::string("disk full"))) << op;
    EXPECT_EQ(call_operation({}, op), std::unexpected(std::string("launch at login unavailable"))) << op;
    EXPECT_EQ(call_operation(app, op, Json::object(), "helper"),
              std::unexpected("Command " + std::string(op) + " not allowed by ACL"));
  }
  EXPECT_EQ(fake.changes(), 0);
}

}  // namespace
}  // namespace velmora::shell_system_test
