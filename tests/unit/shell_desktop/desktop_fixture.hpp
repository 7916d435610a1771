// The shell's desktop operations driven as pages drive them: through run_shell_operation, on the
// fake shell, menus and tray, with a state registry for the resource table.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/shell_operations.hpp"
#include "commands/state_registry.hpp"
#include "platform/fake/fake_menus.hpp"
#include "platform/fake/fake_shell.hpp"
#include "platform/fake/fake_tray.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::bridge::testing {

using commands::Json;
using commands::Result;

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    for (const char* label : {"main", "settings", "helper"}) {
      platform::WindowOptions options;
      options.label = label;
      EXPECT_OK(shell.create_window(options));
    }
  }

  Result call(std::string command, Json args = Json::object(), std::string label = "main") {
    std::vector<Result> replies;
    commands::Invocation invocation;
    invocation.command = std::move(command);
    invocation.window = commands::CallingWindow{std::move(label)};
    invocation.payload = std::move(args);
    invocation.app = app;
    invocation.reply = [&replies](Result r) { replies.push_back(std::move(r)); };
    run_shell_operation(std::move(invocation));
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Result(std::unexpected("no reply")) : replies[0];
  }

  // The value of a call that must succeed.
  Json ok(std::string command, Json args = Json::object(), std::string label = "main") {
    auto r = call(command, std::move(args), std::move(label));
    EXPECT_OK(r) << command;
    return r ? Json(*r) : Json();
  }

  // The error text of a call that must fail.
  std::string refused(std::string command, Json args = Json::object(), std::string label = "main") {
    auto r = call(command, std::move(args), std::move(label));
    EXPECT_FALSE(r.has_value()) << command << " succeeded with " << (r ? r->dump() : "");
    return r ? std::string() : r.error();
  }

  platform::fake::FakeShell shell;
  platform::fake::FakeMenus menus{&shell};
  platform::fake::FakeTray tray;
  commands::StateRegistry states;
  commands::AppHandle app{&shell, &states, nullptr, &menus, &tray};
};

}  // namespace velmora::bridge::testing
