// Drives one shell operation the way the bridge does (capability check included) and returns its
// single reply. No runtime: asynchronous operations run in place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/shell_operations.hpp"

namespace velmora::shell_system_test {

using commands::Json;
using commands::Result;

inline Result call_operation(commands::AppHandle app, std::string command, Json args = Json::object(),
                             std::string window = "main") {
  std::vector<Result> replies;
  commands::Invocation invocation{std::move(command), commands::CallingWindow{std::move(window)}, std::move(args), app,
                                  [&](Result r) { replies.push_back(std::move(r)); }};
  bridge::run_shell_operation(std::move(invocation));
  EXPECT_EQ(replies.size(), 1u);
  return replies.empty() ? Result(std::unexpected(std::string("no reply"))) : replies.front();
}

}  // namespace velmora::shell_system_test
