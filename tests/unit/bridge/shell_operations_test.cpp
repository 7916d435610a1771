// The shell's own operations: capability refusals and grants, and what each operation does.
#include <gtest/gtest.h>

#include "bridge/bridge.hpp"
#include "bridge/shell_operations.hpp"
#include "recording_shell.hpp"

namespace velmora::bridge {
namespace {

using commands::Result;

class ShellOperationsTest : public ::testing::Test {
 protected:
  Result call(std::string cmd, Json args, std::optional<std::string> label) {
    std::vector<Result> replies;
    bridge.invoke(std::move(cmd), std::move(args), std::move(label), [&](Result r) { replies.push_back(r); });
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Result(std::unexpected("no reply")) : replies[0];
  }

  testing::RecordingShell shell{"main", "settings", "note-abc", "note-image-preview", "quick-add", "helper"};
  commands::CommandTable app_table;
  // No runtime: calls run in place, which keeps these tests sequential.
  CommandBridge bridge{app_table, commands::AppHandle{&shell, nullptr, nullptr}, "k"};
};

TEST_F(ShellOperationsTest, WindowLabelsMustMatchTheCapability) {
  struct Case {
    std::optional<std::string> label;
    bool granted;
  };
  const Case cases[] = {
      {"main", true},        {"settings", true},      {"note-abc", true},    {"note-", true},
      {"note-image-preview", true}, {"quick-add", true}, {"calendar", true}, {"export", true},
      {"todo-editor", true}, {"helper", false},       {"Main", false},       {"main ", false},
      {"notes", false},      {"xnote-1", false},      {"", false},           {std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto r = call("plugin:window|set_size", {{"label", "main"}, {"size", {{"width", 300}, {"height", 500}}}}, c.label);
    EXPECT_EQ(r.has_value(), c.granted) << c.label.value_or("<none>");
    if (!c.granted) {
      EXPECT_EQ(r.error(), "Command plugin:window|set_size not allowed by ACL");
    }
  }
}

TEST_F(ShellOperationsTest, OnlyGrantedOperationsRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"plugin:window|set_resizable", "Command plugin:window|set_resizable not allowed by ACL"},
      {"plugin:window|set_fullscreen", "Command plugin:window|set_fullscreen not allowed by ACL"},
      {"plugin:global-shortcut|register", "Command plugin:global-shortcut|register not allowed by ACL"},
      {"plugin:shell|open", "Command plugin:shell|open not allowed by ACL"},
      {"plugin:", "Command plugin: not allowed by ACL"},
      {"plugin:window|show ", "Command plugin:window|show  not allowed by ACL"},
      // Granted, but not an operation of this shell.
      {"plugin:window|minimize", "Command plugin:window|minimize not found"},
  };
  for (const auto& [cmd, text] : cases) EXPECT_EQ(call(cmd, Json::object(), "main").error(), text) << cmd;
  EXPECT_EQ(shell.windows.at("main").size.width, 800);
}

TEST_F(ShellOperationsTest, WindowOperationsActOnTheCallerOrTheNamedWindow) {
  ASSERT_TRUE(call("plugin:window|set_size", {{"size", {{"width", 300}, {"height", 500.5}}}}, "settings"));
  EXPECT_EQ(shell.windows.at("settings").size.width, 300);
  EXPECT_EQ(shell.windows.at("settings").size.height, 500.5);
  ASSERT_TRUE(call("plugin:window|set_position", {{"label", "main"}, {"position", {{"x", -5}, {"y", 12}}}}, "note-abc"));
  EXPECT_EQ(shell.windows.at("main").position.x, -5);
  EXPECT_EQ(call("plugin:window|outer_position", {{"label", "main"}}, "quick-add").value(), Json({{"x", -5.0}, {"y", 12.0}}));
  EXPECT_EQ(call("plugin:window|inner_size", Json::object(), "settings").value(), Json({{"width", 300.0}, {"height", 500.5}}));

  EXPECT_EQ(call("plugin:window|is_visible", Json::object(), "main").value(), Json(false));
  ASSERT_TRUE(call("plugin:window|show", Json::object(), "main"));
  EXPECT_EQ(call("plugin:window|is_visible", Json::object(), "main").value(), Json(true));
  ASSERT_TRUE(call("plugin:window|hide", {{"label", "main"}}, "settings"));
  EXPECT_FALSE(shell.windows.at("main").visible);
  ASSERT_TRUE(call("plugin:window|set_focus", Json::object(), "quick-add"));
  EXPECT_TRUE(shell.windows.at("quick-add").focused);
  ASSERT_TRUE(call("plugin:window|center", Json::object(), "quick-add"));
  EXPECT_EQ(shell.windows.at("quick-add").position.x, 100);
  ASSERT_TRUE(call("plugin:window|close", Json::object(), "note-abc"));
  EXPECT_FALSE(shell.windows.contains("note-abc"));
  // A target that has no window, or that matches no pattern of the capability, fails in the shell.
  EXPECT_EQ(call("plugin:window|show", {{"label", "calendar"}}, "main").error(), "窗口不存在：calendar");
}

TEST_F(ShellOperationsTest, WindowOperationArgumentsAreChecked) {
  EXPECT_EQ(call("plugin:window|set_size", Json::object(), "main").error(),
            "invalid args `size` for command `plugin:window|set_size`: command plugin:window|set_size missing required "
            "key size");
  EXPECT_EQ(call("plugin:window|set_size", {{"size", {{"width", 1}}}}, "main").error(),
            "invalid args `size` for command `plugin:window|set_size`: missing field `height`");
  EXPECT_EQ(call("plugin:window|set_position", {{"position", "0,0"}}, "main").error(),
            "invalid args `position` for command `plugin:window|set_position`: invalid type: string \"0,0\", "
            "expected struct Position");
  EXPECT_EQ(call("plugin:window|show", {{"label", 5}}, "main").error(),
            "invalid args `label` for command `plugin:window|show`: invalid type: integer `5`, expected a string");
}

TEST_F(ShellOperationsTest, EventsReachPages) {
  ASSERT_TRUE(call("plugin:event|emit", {{"event", "velmora-sync"}, {"payload", {{"n", 1}}}}, "settings"));
  ASSERT_TRUE(call("plugin:event|emit_to", {{"target", "main"}, {"event", "refresh"}}, "note-abc"));
  EXPECT_EQ(call("plugin:event|emit_to", {{"target", "gone"}, {"event", "refresh"}}, "main").error(), "窗口不存在：gone");
  ASSERT_EQ(shell.events.size(), 2u);
  EXPECT_EQ(shell.events[0].target, "*");
  EXPECT_EQ(shell.events[0].name, "velmora-sync");
  EXPECT_EQ(shell.events[0].payload, Json({{"n", 1}}));
  EXPECT_EQ(shell.events[1].target, "main");
  EXPECT_EQ(shell.events[1].payload, Json(nullptr));
}

TEST_F(ShellOperationsTest, ApplicationIdentity) {
  EXPECT_EQ(call("plugin:app|name", Json::object(), "main").value(), Json("Pemblor"));
  EXPECT_EQ(call("plugin:app|version", Json::object(), "settings").value(), Json("1.0.33"));
  EXPECT_EQ(call("plugin:app|identifier", Json::object(), "note-x").value(), Json("cn.velmora.desktop"));
}

}  // namespace
}  // namespace velmora::bridge
