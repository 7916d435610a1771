// The harness's line protocol, as pure functions: what one input line asks for, and the text of
// each output line (one JSON object, no trailing newline).
//
// Input:  {"id":<any>,"window":"<label>","command":"<name>","args":{...}}   a command call
//         {"harness":"<name>", ...}                                        a directive
// Output: {"id":<id>,"ok":<value>} | {"id":<id>,"error":"<text>"}          a command's reply
//         {"id":null,"error":"<text>"}                                     a line that is neither
//         {"event":"<name>","target":<label|null>,"payload":<value>}       an emitted event
//         {"harness":"<name>","ok":<value>} | {"harness":"<name>","error":"<text>"}
// A line nesting arrays and objects deeper than the JSON reader allows is neither call nor directive.
// Thread-safe (no shared state).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace velmora::harness {

using Json = nlohmann::json;
// What commands and directives answer: its keys in the order they were written in.
using Reply = nlohmann::ordered_json;
using Outcome = std::expected<Reply, std::string>;

struct CommandLine {
  Json id;
  std::optional<std::string> window;  // absent or null "window": no calling window
  std::string command;
  Json args = Json::object();  // absent or null "args": {}
};

struct DirectiveLine {
  std::string name;
  Json line;  // the whole object, for the directive's own fields
};

struct MalformedLine {
  std::string error;
};

using InputLine = std::variant<CommandLine, DirectiveLine, MalformedLine>;

InputLine parse_input_line(std::string_view text);

std::string reply_line(const Json& id, const Outcome& result);
std::string malformed_line(std::string_view error);
std::string event_line(std::string_view event, const std::optional<std::string>& target, const Json& payload);
std::string directive_line(std::string_view name, const Outcome& result);

}  // namespace velmora::harness
