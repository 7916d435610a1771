// One command call as the bridge hands it to the dispatcher. An Invocation is moved, never copied,
// and consumed exactly once: its reply function is called once on every path (argument failures
// included), or the invocation is dropped unreplied when no command has its name.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/app_handle.hpp"

namespace velmora::commands {

using Json = nlohmann::json;

// A command's answer. Its keys stay in the order they were written in, so that a record whose key
// order is part of its format reaches the page (and the harness) in that order; a Json turned into
// a Reply keeps its sorted keys.
using Reply = nlohmann::ordered_json;

// A command's outcome: its JSON value, or the error text the page's call rejects with.
using Result = std::expected<Reply, std::string>;

struct RawBytes {
  std::vector<std::uint8_t> bytes;
};

// The argument object the page passed (an empty object when it passed none), or raw bytes.
using Payload = std::variant<Json, RawBytes>;

// The window that made the call. Absent when the calling web view is not one of the
// application's windows. The label always comes from the native side, never from the message.
struct CallingWindow {
  std::string label;
};

struct Invocation {
  std::string command;
  std::optional<CallingWindow> window;
  Payload payload = Json::object();
  AppHandle app;
  // Single use: the dispatcher (or the task it started) calls it exactly once.
  std::function<void(Result)> reply;
};

}  // namespace velmora::commands
