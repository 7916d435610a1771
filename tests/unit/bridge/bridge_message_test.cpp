// Parsing page messages, comparing keys and encoding replies.
#include <gtest/gtest.h>

#include "bridge/bridge.hpp"

namespace velmora::bridge {
namespace {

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
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(m->key, c.key);
    EXPECT_EQ(m->command, c.cmd);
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
    EXPECT_EQ(m.error(), "invalid bridge message");
  }
}

TEST(ParseMessage, RefusesMessagesNestedTooDeeply) {
  auto nested = [](std::size_t depth) {
    return R"({"key":"k","cmd":"c","args":{"v":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // The message object and "args" are two levels already.
  EXPECT_TRUE(parse_message(nested(kMaxMessageDepth - 2)).has_value());
  EXPECT_EQ(parse_message(nested(kMaxMessageDepth - 1)).error(), "invalid bridge message");
  EXPECT_EQ(parse_message(nested(300000)).error(), "invalid bridge message");
  // Brackets inside strings do not count.
  const std::string in_string = R"({"cmd":"c","args":{"v":")" + std::string(5000, '[') + R"(\"["}})";
  EXPECT_TRUE(parse_message(in_string).has_value());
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
  for (auto given : refused) EXPECT_FALSE(key_matches(key, given)) << given;
  EXPECT_FALSE(key_matches("", "")) << "a bridge without a key admits nothing";
  EXPECT_FALSE(key_matches("", "x"));
}

TEST(EncodeReply, OkOrError) {
  EXPECT_EQ(encode_reply(Json{{"a", 1}}), R"({"ok":{"a":1}})");
  EXPECT_EQ(encode_reply(Json(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encode_reply(Json("待办")), R"({"ok":"待办"})");
  EXPECT_EQ(encode_reply(std::unexpected(std::string("Command x not found"))), R"({"error":"Command x not found"})");
  EXPECT_EQ(encode_reply(std::unexpected(std::string("say \"no\""))), R"({"error":"say \"no\""})");
}

TEST(EncodeReply, UnserialisableValuesFailWithTheSerialisersMessage) {
  auto reply = Json::parse(encode_reply(Json(std::string("ok\xff"))));
  ASSERT_TRUE(reply.contains("error"));
  EXPECT_EQ(reply["error"], "invalid UTF-8 byte at index 2: 0xFF");
  // An error text with bad bytes is still a valid reply.
  auto bad_error = Json::parse(encode_reply(std::unexpected(std::string("bad \xfe"))));
  EXPECT_TRUE(bad_error["error"].is_string());
}

}  // namespace
}  // namespace velmora::bridge
