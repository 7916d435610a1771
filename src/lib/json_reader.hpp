// The one reader of JSON text the program did not write in this run: page messages, stored columns
// and files. Arrays and objects may nest at most kMaxJsonDepth levels: copying, comparing and
// printing a JSON value recurse once per level, so a value nested a few hundred thousand levels
// deep would overflow the stack of whichever thread touches it next.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::lib {

inline constexpr std::size_t kMaxJsonDepth = 512;

// True when arrays and objects in `text` nest deeper than `limit` (a scan that skips strings).
bool nested_deeper_than(std::string_view text, std::size_t limit);

// One JSON value (white space around it allowed). Fails with "nested deeper than 512 levels" or
// the parser's own message ("[json.exception.parse_error.101] parse error at ...").
std::expected<nlohmann::json, std::string> read_json(std::string_view text);

// The value of `text` when it is plain JSON that no object in it gives a key twice, read the fast
// way; nullopt for anything else (a repeated key, malformed text, or text the fast reader leaves to
// the library). For readers that refuse repeated keys with texts of their own: they read the rest
// their own careful way, so the fast path changes no answer.
std::optional<nlohmann::json> read_json_with_unique_keys(std::string_view text);

// Reads the JSON string that starts at `at` (its opening quote) as read_json does: appends the
// decoded text to `out` and moves `at` past the closing quote. False, with `at` and `out` left
// anywhere, for anything read_json would leave to the library (malformed text, a lone surrogate
// escape, ill-formed UTF-8). For fast readers of their own formats that give up on the rest.
bool read_json_string(const char*& at, const char* end, std::string& out);

// The same for a reader that keeps the members of objects in the order of the text: the same
// depth limit and failure texts.
std::expected<nlohmann::ordered_json, std::string> read_ordered_json(std::string_view text);

// The failure text of a value nested too deep.
inline constexpr std::string_view kTooDeepText = "nested deeper than 512 levels";

}  // namespace velmora::lib
