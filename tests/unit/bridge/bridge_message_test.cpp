// Parsing page messages, comparing keys and encoding replies.
#include <gtest/gtest.h>

#include <cmath>

#include "bridge/bridge.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::bridge {
namespace {

// Only "cmd" is required. A missing key becomes an empty string, which key_matches refuses later,
// and missing or null arguments become an empty object, so handlers can count on an object.
TEST(ParseMessage, AcceptsWellFormedMessages) {
  struct Case {
    const char* text;
    const char* key;
    const char* cmd;
    const char* args;
  };
  const Case cases[] = {
      {R"({"key":"k","cmd":"ping","args":{"a":1}})", "k", "ping", R"({"a":1})"},
      {R"({"cmd":"ping"})", "", "ping", "{}"},
      {R"({"key":"k","cmd":"ping","args":null})", "k", "ping", "{}"},
      {R"({"key":"k","cmd":"","args":{},"extra":true})", "k", "", "{}"},
      {R"({"key":"k","cmd":"待办","args":{}})", "k", "待办", "{}"},
  };
  for (const auto& c : cases) {
    auto m = parse_message(c.text);
    ASSERT_OK(m) << c.text;
    EXPECT_EQ(m->key, c.key);
    EXPECT_EQ(m->command, c.cmd);
    // Both sides are compared as trees, so spacing in the text does not matter.
    EXPECT_EQ(m->args, Json::parse(c.args));
  }
}

TEST(ParseMessage, RefusesEverythingElse) {
  const char* cases[] = {
      "",
      "not json",
      R"({"key":"k","cmd":"ping")",
      R"(["key","cmd"])",
      R"("cmd")",
      "null",
      R"({"key":"k"})",
      R"({"key":"k","cmd":5})",
      R"({"key":"k","cmd":null})",
      R"({"key":"k","cmd":"ping","args":[1]})",
      R"({"key":"k","cmd":"ping","args":"a"})",
      R"({"key":5,"cmd":"ping"})",
      "{\"key\":\"k\",\"cmd\":\"\xff\"}",
  };
  for (const char* text : cases) {
    auto m = parse_message(text);
    ASSERT_FALSE(m.has_value()) << text;
    // The text of the error is the same whatever was wrong with the message.
    EXPECT_EQ(m.error(), "invalid bridge message");
  }
}

TEST(ParseMessage, RefusesMessagesNestedTooDeeply) {
  // Puts the given number of nested arrays inside "args": a depth of 2 gives {"v":[[]]}.
  auto nested = [](std::size_t depth) {
    return R"({"key":"k","cmd":"c","args":{"v":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // The message object and "args" are two levels already.
  EXPECT_OK(parse_message(nested(kMaxMessageDepth - 2)));
  // With the two outer levels this is one level over the limit.
  EXPECT_EQ(parse_message(nested(kMaxMessageDepth - 1)).error(), "invalid bridge message");
  // This depth must be refused without a recursion that follows it down and exhausts the stack.
  EXPECT_EQ(parse_message(nested(300000)).error(), "invalid bridge message");
  // Brackets inside strings do not count.
  const std::string in_string = R"({"cmd":"c","args":{"v":")" + std::string(5000, '[') + R"(\"["}})";
  // The string also holds an escaped quote followed by a bracket, so the depth count has to follow
  // escapes; otherwise it would take the string as ended there.
  EXPECT_OK(parse_message(in_string));
}

// The same tree as the library's parser builds, down to the kind of every number.
bool same_tree(const Json& a, const Json& b) {
  // The library's == treats 1 and 1.0 as equal, so the types are compared first.
  if (a.type() != b.type()) return false;
  if (a.is_object() || a.is_array()) {
    if (a.size() != b.size()) return false;
    // The sizes are equal at this point, so y cannot run past its end while x is still valid.
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
      if ((a.is_object() && x.key() != y.key()) || !same_tree(*x, *y)) return false;
    }
    return true;
  }
  // -0.0 == 0.0 holds for doubles, so only the sign bit tells them apart.
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}

TEST(ParseMessage, ArgumentsAreExactlyTheLibrarysTree) {
  // The numbers sit at the edges of their kinds: 18446744073709551615 is the largest unsigned
  // 64-bit integer, and the next one becomes a floating-point value. 1e-400 is too small for a
  // double and is still accepted. The repeated key "b" must resolve as it does in the library.
  const char* values[] = {
      R"("plain")",
      R"("\" \\ \/ \b \f \n \r \t")",
      R"("\u00e9\u4E2D\ud83d\ude00\u0000")",
      "\"中文 é 😀 \x7f\"",
      R"([0, -0, 7, -7, 123456789012345678, -123456789012345678])",
      R"([1234567890123456789, 18446744073709551615, 18446744073709551616, -9223372036854775808])",
      R"([0.5, -0.0, 1e5, 1E+2, 2.5e-3, 1.7976931348623157e308, 4.9e-324, 1e-400])",
      R"({"b": 1, "a": [true, false, null], "b": {"c": []}})",
      R"({"": {}, " k ": [[], {}]})",
  };
  for (const char* value : values) {
    const std::string text = std::string(R"({"key":"k","cmd":"c","args":{"v":)") + value + "}}";
    auto m = parse_message(text);
    ASSERT_OK(m) << value;
    EXPECT_TRUE(same_tree(m->args, Json::parse(text)["args"])) << value;
  }
  // A leading byte-order mark and surrounding whitespace, as the library allows them.
  auto bom = parse_message("\xEF\xBB\xBF \n{\"cmd\":\"c\",\"args\":{\"v\":1}}\t\r\n");
  ASSERT_OK(bom);
  EXPECT_EQ(bom->args, Json::parse(R"({"v":1})"));
}

TEST(ParseMessage, MalformedValuesAreRefused) {
  // The strings cover lone surrogates, bad escapes, overlong or cut-off UTF-8, code points past
  // U+10FFFF and raw control characters. Among the numbers, 1e400 is refused because it overflows
  // a double.
  const char* values[] = {
      R"("\ud83d")",        R"("\ude00")",      R"("\ud83d\u0041")", R"("\u12G4")",  R"("\x")",
      "\"\xc0\xaf\"",       "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe4\xb8\"", "\"a\x01\"",
      "01",                  "1.",                ".5",                "-",            "1e",
      "1e400",               "-1e400",            "tru",               "nul",          "[1,]",
      R"({"a":1,})",         R"({"a" 1})",        R"({1:2})",          "[1 2]",        "\"open",
  };
  for (const char* value : values) {
    const std::string text = std::string(R"({"key":"k","cmd":"c","args":{"v":)") + value + "}}";
    auto m = parse_message(text);
    ASSERT_FALSE(m.has_value()) << value;
    EXPECT_EQ(m.error(), "invalid bridge message");
  }
  // A complete message followed by more text is refused as well.
  EXPECT_FALSE(parse_message(R"({"cmd":"c"} x)").has_value());
}

TEST(KeyMatches, OnlyTheExactKey) {
  const std::string key = "Zx9.-:+=^!/*?&<>()[]";
  EXPECT_TRUE(key_matches(key, key));
  const std::string_view refused[] = {
      "",
      "Zx9.-:+=^!/*?&<>()[}",  // last byte
      "zx9.-:+=^!/*?&<>()[]",  // first byte
      "Zx9.-:+=^!/*?&<>()[",   // prefix
      "Zx9.-:+=^!/*?&<>()[]]", // longer
      "Zx9.-:+=^!/*?&<>()[]Zx9.-:+=^!/*?&<>()[]",  // repeated (wraps onto itself)
  };
  // The repeated key would pass a comparison that wraps its index around the key's length, so the
  // lengths must be compared too.
  for (auto given : refused) EXPECT_FALSE(key_matches(key, given)) << given;
  // Two empty strings are equal, yet they must not match: a message without a key parses to an
  // empty one and would otherwise get in.
  EXPECT_FALSE(key_matches("", "")) << "a bridge without a key admits nothing";
  EXPECT_FALSE(key_matches("", "x"));
}

TEST(EncodeReply, OkOrError) {
  EXPECT_EQ(encode_reply(Json{{"a", 1}}), R"({"ok":{"a":1}})");
  // A null result is still a success, so "ok" has to be present and not left out.
  EXPECT_EQ(encode_reply(Json(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encode_reply(Json("待办")), R"({"ok":"待办"})");
  EXPECT_EQ(encode_reply(std::unexpected(std::string("Command x not found"))), R"({"error":"Command x not found"})");
  EXPECT_EQ(encode_reply(std::unexpected(std::string("say \"no\""))), R"({"error":"say \"no\""})");
}

TEST(EncodeReply, UnserialisableValuesFailWithTheSerialisersMessage) {
  // The serialiser fails on the bad byte, and the failure comes back as an error reply instead of
  // an exception. The index is 2 because "o" and "k" take 0 and 1.
  auto reply = Json::parse(encode_reply(Json(std::string("ok\xff"))));
  ASSERT_TRUE(reply.contains("error"));
  EXPECT_EQ(reply["error"], "invalid UTF-8 byte at index 2: 0xFF");
  // An error text with bad bytes is still a valid reply.
  auto bad_error = Json::parse(encode_reply(std::unexpected(std::string("bad \xfe"))));
  EXPECT_TRUE(bad_error["error"].is_string());
}

TEST(EncodeDocumentReply, UnserialisableValuesFailWithTheSerialisersMessage) {
  // Here success is a separate flag and the body holds the plain message, not an "error" object.
  // The index counts within the title's text, not within the document.
  const auto reply = encode_document_reply(Json{{"title", std::string("ok\xff")}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "invalid UTF-8 byte at index 2: 0xFF");
}

}  // namespace
}  // namespace velmora::bridge
