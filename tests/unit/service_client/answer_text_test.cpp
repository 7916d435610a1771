#include <gtest/gtest.h>

#include "service_client/answer_text.hpp"

namespace velmora::service_client {
namespace {

TEST(AnswerText, ServerRequestIdIsShortPlainText) {
  const std::string id64(64, 'a');
  const struct {
    Headers headers;
    std::optional<std::string> id;
  } cases[] = {
      {{{"X-Request-Id", "req_01-AB"}}, "req_01-AB"},
      {{{"x-request-id", id64}}, id64},
      {{{"x-request-id", id64 + "a"}}, std::nullopt},
      {{{"x-request-id", "req.1"}}, std::nullopt},
      {{{"x-request-id", "req 1"}}, std::nullopt},
      {{{"x-request-id", "请求"}}, std::nullopt},
      {{{"x-request-id", ""}}, std::nullopt},
      {{{"x-other", "req1"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(server_request_id(c.headers), c.id);
}

TEST(AnswerText, JsonContentTypeIsRecognisedWherever) {
  EXPECT_TRUE(is_json_answer({{"Content-Type", "application/json; charset=utf-8"}}));
  EXPECT_FALSE(is_json_answer({{"Content-Type", "text/html"}}));
  EXPECT_FALSE(is_json_answer({}));
}

TEST(AnswerText, InvalidUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain {\"a\":1}", "plain {\"a\":1}"},
      {"中文 ✓ 😀", "中文 ✓ 😀"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC3", r},                     // cut short at the end
      {"\xE4\xB8" "x", r + "x"},       // a broken three-byte sequence is one replacement
      {"\xC0\xAF", r + r},             // overlong form
      {"\xED\xA0\x80", r + r + r},     // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text);
}

}  // namespace
}  // namespace velmora::service_client
