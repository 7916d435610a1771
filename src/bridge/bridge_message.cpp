// Page messages in, replies out, and the invoke-key comparison.
#include <cstddef>

#include "bridge/bridge.hpp"
#include "lib/json_reader.hpp"

namespace velmora::bridge {
namespace {

constexpr std::string_view kInvalidMessageText = "invalid bridge message";

std::string json_string(std::string_view text) {
  // An error text that is not valid UTF-8 is still answered, with the bad bytes replaced.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The serialiser's own message, without the library's "[json.exception...] " prefix.
std::string serialiser_message(const Json::exception& e) {
  std::string_view what = e.what();
  if (auto close = what.find("] "); !what.empty() && what.front() == '[' && close != std::string_view::npos) {
    what.remove_prefix(close + 2);
  }
  return std::string(what);
}

}  // namespace

std::expected<BridgeMessage, std::string> parse_message(std::string_view text) {
  auto invalid = [] { return std::unexpected(std::string(kInvalidMessageText)); };
  auto read = lib::read_json(text);
  if (!read || !read->is_object()) return invalid();
  Json& parsed = *read;

  BridgeMessage message;
  if (auto key = parsed.find("key"); key != parsed.end()) {
    if (!key->is_string()) return invalid();
    message.key = std::move(key->get_ref<std::string&>());
  }
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return invalid();
  message.command = std::move(cmd->get_ref<std::string&>());
  if (auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return invalid();
    message.args = std::move(*args);
  }
  return message;
}

bool key_matches(std::string_view expected, std::string_view given) {
  // An empty key would admit an empty one: a bridge without a key admits nothing.
  if (expected.empty()) return false;
  // Every byte of the expected key is visited whatever the input, so the time taken does not
  // depend on where the first difference is. A key of another length is compared against the
  // expected key itself (already a mismatch); only the length, fixed and public, may show.
  unsigned char diff = expected.size() == given.size() ? 0 : 1;
  const char* other = diff == 0 ? given.data() : expected.data();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(other[i]));
  }
  volatile unsigned char result = diff;
  return result == 0;
}

std::string encode_reply(const commands::Result& result) {
  if (!result) return "{\"error\":" + json_string(result.error()) + "}";
  try {
    // Dumped in place: a large value is not copied into a wrapping object first.
    return "{\"ok\":" + result->dump() + "}";
  } catch (const Json::exception& e) {
    return "{\"error\":" + json_string(serialiser_message(e)) + "}";
  }
}

DocumentReply encode_document_reply(commands::Result result) {
  if (!result) return {false, std::move(result.error())};
  // The document is moved out, not copied: it may be tens of megabytes.
  if (result->is_string()) return {true, std::move(result->get_ref<std::string&>())};
  try {
    return {true, result->dump()};
  } catch (const Json::exception& e) {
    return {false, serialiser_message(e)};
  }
}

}  // namespace velmora::bridge
