// The value readers and the texts they produce for values they do not accept.
#include <gtest/gtest.h>

#include <functional>

#include "commands/arguments.hpp"
#include "commands/caller_checks.hpp"

namespace velmora::commands {
namespace {

// Runs a reader on a JSON text; yields the read value dumped as JSON, or the failure text.
using Probe = std::function<std::string(const Json&)>;

// Turns readers with different result types into one Probe signature, so a single table can hold
// them all. T is deduced from the reader's address.
template <class T>
Probe probe(std::expected<T, std::string> (*reader)(const Json&)) {
  return [reader](const Json& v) -> std::string {
    auto r = reader(v);
    if (!r) return r.error();
    // Dumping through Json makes the read type visible: the input 7 read as a double comes out as
    // 7.0, read as an unsigned integer it stays 7.
    return "ok " + Json(*r).dump();
  };
}

// One row of the reader table: the reader's key in run_case, the JSON text fed to it, and the full
// text expected back.
struct Case {
  const char* reader;
  const char* input;
  const char* expected;
};

// Looks the reader up by name and runs it on the parsed input. The map is built once, on the first
// call. A misspelt reader name makes at() throw, so such a row fails instead of being skipped.
std::string run_case(const Case& c) {
  static const std::map<std::string, Probe> readers{
      {"string", probe(&read::string)}, {"boolean", probe(&read::boolean)}, {"number", probe(&read::number)},
      {"u16", probe(&read::u16)},       {"u32", probe(&read::u32)},         {"u64", probe(&read::u64)},
      {"i32", probe(&read::i32)},       {"i64", probe(&read::i64)},         {"strings", probe(&read::strings)},
      {"bytes", probe(&read::bytes)},
  };
  return readers.at(c.reader)(Json::parse(c.input));
}

// Success rows expect "ok " plus the dumped value, failure rows the reader's exact message. The
// wording separates a wrong kind ("invalid type") from a right kind out of range ("invalid
// value"): for u64, 7.0 is the former and -5 the latter. Width limits are tested on both sides of
// the edge, such as 65535 and 65536 for u16.
TEST(ValueReaders, AcceptOnlyTheirKindsWithTheReadersTexts) {
  const Case cases[] = {
      {"string", R"("abc")", R"(ok "abc")"},
      {"string", "5", "invalid type: integer `5`, expected a string"},
      {"string", "-5", "invalid type: integer `-5`, expected a string"},
      {"string", "null", "invalid type: null, expected a string"},
      {"string", "[1]", "invalid type: sequence, expected a string"},
      {"string", R"({"a":1})", "invalid type: map, expected a string"},
      {"boolean", "true", "ok true"},
      {"boolean", R"("true")", R"(invalid type: string "true", expected a boolean)"},
      {"boolean", "false", "ok false"},
      {"boolean", "0", "invalid type: integer `0`, expected a boolean"},
      {"number", "7", "ok 7.0"},
      {"number", "-7", "ok -7.0"},
      {"number", "1.5", "ok 1.5"},
      {"number", R"("7")", R"(invalid type: string "7", expected f64)"},
      {"number", "false", "invalid type: boolean `false`, expected f64"},
      // Integers: a fraction is another kind, a value outside the width is an invalid value.
      {"u64", "7", "ok 7"},
      {"u64", "18446744073709551615", "ok 18446744073709551615"},
      {"u64", "1.5", "invalid type: floating point `1.5`, expected u64"},
      {"u64", "7.0", "invalid type: floating point `7.0`, expected u64"},
      {"u64", "-5", "invalid value: integer `-5`, expected u64"},
      {"u64", R"("7")", R"(invalid type: string "7", expected u64)"},
      {"u16", "65535", "ok 65535"},
      {"u16", "65536", "invalid value: integer `65536`, expected u16"},
      {"u32", "4294967295", "ok 4294967295"},
      {"u32", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"i32", "-2147483648", "ok -2147483648"},
      {"i32", "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"i64", "-9223372036854775808", "ok -9223372036854775808"},
      {"i64", "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"i64", "true", "invalid type: boolean `true`, expected i64"},
      // Arrays: a non-array wants a sequence, a bad element reports itself.
      {"strings", R"(["a","b"])", R"(ok ["a","b"])"},
      {"strings", "[]", "ok []"},
      {"strings", R"("a")", R"(invalid type: string "a", expected a sequence)"},
      {"strings", R"(["a",5,null])", "invalid type: integer `5`, expected a string"},
      {"bytes", "[0,255]", "ok [0,255]"},
      {"bytes", "[1,256]", "invalid value: integer `256`, expected u8"},
      {"bytes", "[-1]", "invalid value: integer `-1`, expected u8"},
      {"bytes", "[1.0]", "invalid type: floating point `1.0`, expected u8"},
      {"bytes", R"({"0":1})", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.reader << " " << c.input;
}

// Plain notation holds down to 0.0001 and up to 1e15, which is written out with a trailing .0;
// 0.00001 and 1e16 switch to an exponent. The last row is one above the largest 64-bit unsigned
// integer, so the parser yields a float and the text is rounded to its shortest form.
TEST(DescribeUnexpected, FloatsUseShortestRoundTripText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.5", "1.5"},
      {"7.0", "7.0"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"0.0001", "0.0001"},
      {"0.00001", "1e-5"},
      {"1.25e-7", "1.25e-7"},
      {"123456.789", "123456.789"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e16"},
      {"1e20", "1e20"},
      {"-2.5e300", "-2.5e300"},
      {"18446744073709551616", "1.8446744073709552e19"},
  };
  for (const auto& [input, text] : cases) {
    EXPECT_EQ(describe_unexpected(Json::parse(input)), std::string("floating point `") + text + "`") << input;
  }
}

TEST(DescribeUnexpected, StringsAreQuotedAndEscaped) {
  // Keys are std::string rather than char pointers so that the NUL row can carry its length, 5; a
  // plain literal would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", R"(string "abc")"},
      {"", R"(string "")"},
      {"say \"hi\" \\ now", R"(string "say \"hi\" \\ now")"},
      {"a\nb\rc\td", R"(string "a\nb\rc\td")"},
      {std::string("nul\0x", 5), R"(string "nul\0x")"},
      {"\x01\x1b\x7f", R"(string "\u{1}\u{1b}\u{7f}")"},
      {"\xc2\x85", R"(string "\u{85}")"},
      {"待办 'q'", R"(string "待办 'q'")"},
  };
  for (const auto& [input, text] : cases) EXPECT_EQ(describe_unexpected(Json(input)), text);
}

// At most 32 bytes of the source string are kept, and an ellipsis is added only when something was
// dropped. The limit counts bytes before escaping, so forty newlines keep 32 of them, printed as
// 64 characters.
TEST(DescribeUnexpected, LongStringsAreCutOnACharacterBoundary) {
  const auto repeat = [](std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
  };
  const std::string a31(31, 'a');
  const std::string a32(32, 'a');
  // Each of these characters takes 3 bytes. Adding "ab" makes exactly 32 bytes and nothing is cut;
  // adding an eleventh character makes 33, so the cut falls back to byte 30.
  const std::string han10 = repeat("汉", 10);  // 30 bytes
  const std::pair<std::string, std::string> cases[] = {
      {a32, '"' + a32 + '"'},
      {a32 + "b", '"' + a32 + "…\""},
      {std::string(10 << 20, 't'), '"' + std::string(32, 't') + "…\""},
      {han10 + "ab", '"' + han10 + "ab\""},
      // The eleventh character would be split at byte 32; so would the last one here.
      {han10 + "汉", '"' + han10 + "…\""},
      {a31 + "汉", '"' + a31 + "…\""},
      // A control character is cut whole too, never half escaped.
      {a31 + "\xc2\x85", '"' + a31 + "…\""},
      {std::string(30, 'a') + "\xc2\x85xyz", '"' + std::string(30, 'a') + "\\u{85}…\""},
      {std::string(40, '\n'), '"' + repeat("\\n", 32) + "…\""},
  };
  for (const auto& [input, text] : cases) {
    // The failure label is shortened because the expected text can be long.
    EXPECT_EQ(describe_unexpected(Json(input)), "string " + text) << text.substr(0, 80);
  }
  // As a reader answers it inside the dispatcher's text.
  const std::string token(10 << 20, 'k');
  // The 10 MiB value must not reach the message in full: the reader's error carries the same
  // 32-byte excerpt as describe_unexpected.
  EXPECT_EQ(read::u32(Json(token)).error(), "invalid type: string \"" + std::string(32, 'k') + "…\", expected u32");
}

// The three texts differ in shape: invalid_args wraps a reader's message with key and command,
// while the other two are complete sentences of their own. The dispatcher nests the missing-key
// text inside invalid_args.
TEST(ArgumentTexts, WrapWithKeyAndCommand) {
  EXPECT_EQ(invalid_args("set_autostart", "enabled", "x"), "invalid args `enabled` for command `set_autostart`: x");
  EXPECT_EQ(missing_key_text("show_os_notification", "title"), "command show_os_notification missing required key title");
  EXPECT_EQ(arg::state_not_managed_text("hide_main", "state"),
            "state not managed for field `state` on command `hide_main`. You must call `.manage()` before using this command");
}

// The label is compared exactly, so a different case, a trailing space, an empty label or a "main"
// suffix as in "note-main" is refused. Both checks accept the same single label and differ only in
// the text of their refusal.
TEST(CallerChecks, OnlyMainPasses) {
  for (std::string_view label : {"main", "settings", "Main", "main ", "", "note-main", "quick-add"}) {
    const bool main = label == "main";
    auto window = require_main_window(label);
    auto data = require_main_panel_for_data(label);
    EXPECT_EQ(window.has_value(), main) << label;
    EXPECT_EQ(data.has_value(), main) << label;
    if (!main) {
      EXPECT_EQ(window.error(), "仅主窗口可管理应用生命周期");
      EXPECT_EQ(data.error(), "请在主面板的设置－数据中操作");
    }
  }
}

}  // namespace
}  // namespace velmora::commands
