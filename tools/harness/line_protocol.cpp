/*
 * Turns one input line into a command call, a directive or a malformed-line error, and builds the
 * text of each output line. Parsing returns at the first failed check, with the problem as text in
 * the result. The output functions join fixed JSON punctuation with values serialized by one
 * shared helper, so escaping and byte replacement are the same in all of them.
 */
#include "line_protocol.hpp"

#include "lib/json_reader.hpp"

namespace velmora::harness {

namespace {

// Values from commands may carry bytes that are not UTF-8; they are replaced, never thrown on.
template <class Value>
std::string dump(const Value& value) {
  // Indent -1 gives compact output, and line breaks inside strings are escaped, so a value can't
  // split an output line.
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string dump_string(std::string_view text) { return dump(Json(std::string(text))); }

// Yields the tail of an object: the caller has opened the brace and written one member. For id 7
// and a result of true, `{"id":7` gains `,"ok":true}`.
std::string outcome(const Outcome& result) {
  return result ? ",\"ok\":" + dump(*result) + "}" : ",\"error\":" + dump_string(result.error()) + "}";
}

}  // namespace

InputLine parse_input_line(std::string_view text) {
  auto read = lib::read_json(text);
  if (!read && read.error() == lib::kTooDeepText) {
    return MalformedLine{"invalid harness line: " + std::string(lib::kTooDeepText)};
  }
  if (!read) return MalformedLine{"invalid harness line: not JSON"};
  Json& line = *read;
  if (!line.is_object()) return MalformedLine{"invalid harness line: expected a JSON object"};

  // Tested before "id" and "command", so a line that also has those is still a directive.
  if (auto it = line.find("harness"); it != line.end()) {
    if (!it->is_string()) return MalformedLine{"invalid harness line: \"harness\" must be a string"};
    // Braced initializers run left to right: the name is copied out before the move empties the
    // object that `it` points into.
    return DirectiveLine{it->get<std::string>(), std::move(line)};
  }

  CommandLine call;
  auto id = line.find("id");
  if (id == line.end()) return MalformedLine{"invalid harness line: missing \"id\""};
  // Any JSON type is accepted, null included, and kept unchanged for the reply to echo.
  call.id = *id;

  auto command = line.find("command");
  // From here on the id is known, yet a malformed result carries only text, so its answer has a
  // null id.
  if (command == line.end() || !command->is_string())
    return MalformedLine{"invalid harness line: \"command\" must be a string"};
  call.command = command->get<std::string>();

  if (auto window = line.find("window"); window != line.end() && !window->is_null()) {
    if (!window->is_string()) return MalformedLine{"invalid harness line: \"window\" must be a string"};
    call.window = window->get<std::string>();
  }
  if (auto args = line.find("args"); args != line.end() && !args->is_null()) {
    if (!args->is_object()) return MalformedLine{"invalid harness line: \"args\" must be an object"};
    call.args = std::move(*args);
  }
  return call;
}

std::string reply_line(const Json& id, const Outcome& result) {
  return "{\"id\":" + dump(id) + outcome(result);
}

std::string malformed_line(std::string_view error) {
  return "{\"id\":null,\"error\":" + dump_string(error) + "}";
}

// An absent target becomes a bare null, distinct from a window labelled "null", which is quoted.
std::string event_line(std::string_view event, const std::optional<std::string>& target, const Json& payload) {
  return "{\"event\":" + dump_string(event) + ",\"target\":" + (target ? dump_string(*target) : "null") +
         ",\"payload\":" + dump(payload) + "}";
}

std::string directive_line(std::string_view name, const Outcome& result) {
  return "{\"harness\":" + dump_string(name) + outcome(result);
}

}  // namespace velmora::harness
