/*
 * Pins the rules that decide which feedback requests may go out at all. match_feedback_route takes
 * a method and a path and answers with the route, including whether it is a POST and how long it
 * may wait, or with nothing. The remaining tests cover the id, authorization and idempotency key
 * validators, mostly with pairs of values just inside and just outside a limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedback_network/feedback_rules.hpp"

namespace velmora::feedback_network {
namespace {

using namespace std::chrono_literals;

struct RouteCase {
  const char* method;
  std::string path;
  bool allowed;
  // Compared only for allowed rows; it stays empty where the path has no wait parameter.
  std::optional<std::chrono::seconds> wait = std::nullopt;
};

TEST(FeedbackRoutes, OnlyTheRowsOfTheFeedbackApi) {
  // The longest id accepted; the row that appends one more letter makes it 129 characters and is
  // refused.
  const std::string id128(128, 'a');
  // Paths must match in full, so a trailing slash or a stray query is refused. The after value may
  // be empty and runs up to 256 characters; wait must follow it, appear once, lie between 1 and 30
  // and have no leading zero.
  const std::vector<RouteCase> cases{
      {"GET", "/v1/feedback", true},
      {"POST", "/v1/feedback", true},
      {"get", "/v1/feedback", false},
      {"PUT", "/v1/feedback", false},
      {"GET", "/v1/feedback/", false},
      {"GET", "/v1/feedback?x=1", false},
      {"GET", "/v1/feedback/events?after=", true},
      {"GET", "/v1/feedback/events?after=AZaz09%_.~-", true},
      {"GET", "/v1/feedback/events?after=" + std::string(256, 'c'), true},
      {"GET", "/v1/feedback/events?after=" + std::string(257, 'c'), false},
      {"GET", "/v1/feedback/events?after=a/b", false},
      {"GET", "/v1/feedback/events?after=a=b", false},
      {"POST", "/v1/feedback/events?after=1", false},
      {"GET", "/v1/feedback/events?after=17&wait=25", true, 25s},
      {"GET", "/v1/feedback/events?after=&wait=1", true, 1s},
      {"GET", "/v1/feedback/events?after=17&wait=30", true, 30s},
      {"GET", "/v1/feedback/events?after=17&wait=31", false},
      {"GET", "/v1/feedback/events?after=17&wait=0", false},
      {"GET", "/v1/feedback/events?after=17&wait=05", false},
      {"GET", "/v1/feedback/events?after=17&wait=", false},
      {"GET", "/v1/feedback/events?after=17&wait=25&wait=25", false},
      {"GET", "/v1/feedback/events?after=17&other=1", false},
      {"GET", "/v1/feedback/events?wait=25&after=17", false},
      {"POST", "/v1/feedback/fb_1-x/messages", true},
      {"POST", "/v1/feedback/" + id128 + "/status", true},
      {"POST", "/v1/feedback/" + id128 + "a/status", false},
      {"GET", "/v1/feedback/fb1/messages", false},
      {"GET", "/v1/feedback/fb1/status", false},
      {"POST", "/v1/feedback/fb.1/messages", false},
      {"POST", "/v1/feedback//messages", false},
      {"POST", "/v1/feedback/fb1/messages/", false},
      {"GET", "/v1/feedback/fb1/attachment/att_2", true},
      {"POST", "/v1/feedback/fb1/attachment/att_2", false},
      {"GET", "/v1/feedback/fb1/attachment/", false},
      {"GET", "/v1/feedback/fb1/attachment/a/b", false},
      {"GET", "/v1/feedback/fb1/attachments/a", false},
      {"GET", "/v1/account/profile", false},
  };
  for (const auto& c : cases) {
    const auto route = match_feedback_route(c.method, c.path);
    EXPECT_EQ(route.has_value(), c.allowed) << c.method << ' ' << c.path;
    if (route) {
      // Going through string_view compares the characters; comparing the two const char pointers
      // directly would compare addresses.
      EXPECT_EQ(route->post, std::string_view(c.method) == "POST") << c.path;
      EXPECT_EQ(route->wait, c.wait) << c.path;
    }
  }
}

TEST(FeedbackIds, LettersDigitsHyphenUnderscoreUpTo128) {
  for (const std::string& good : {std::string("a"), std::string("A-z_0"), std::string(128, 'x')}) {
    EXPECT_TRUE(is_valid_feedback_id(good)) << good;
  }
  // The accented letter is two bytes in UTF-8, neither of them an ASCII letter, so it fails like
  // the space and the dot.
  for (const std::string& bad : {std::string(), std::string(129, 'x'), std::string("a b"), std::string("a/b"),
                                 std::string("é"), std::string("a.b")}) {
    EXPECT_FALSE(is_valid_feedback_id(bad)) << bad;
  }
}

TEST(FeedbackCredentials, AuthorizationAndIdempotencyKeyRules) {
  const std::string bearer = "Bearer ";
  EXPECT_TRUE(is_valid_feedback_authorization(bearer + "token"));
  // "Bearer " takes 7 characters, so this value is 8,192 long in total and just fits; the one with
  // 8192 - 6 letters below is 8,193 long.
  EXPECT_TRUE(is_valid_feedback_authorization(bearer + std::string(8192 - 7, 't')));
  // The last value holds U+0085, a control character encoded as two bytes. Its literal is split
  // before the b because a hex escape would otherwise take that letter as another digit.
  for (const std::string& bad : {std::string("bearer token"), std::string("Bearer"), std::string("Basic abc"),
                                 bearer + std::string(8192 - 6, 't'), bearer + "a\tb", bearer + "a\x7f",
                                 bearer + "a\xc2\x85" "b"}) {
    EXPECT_FALSE(is_valid_feedback_authorization(bad)) << bad;
  }
  EXPECT_TRUE(is_valid_idempotency_key("k"));
  EXPECT_TRUE(is_valid_idempotency_key(std::string(128, 'k')));
  EXPECT_TRUE(is_valid_idempotency_key("键\xc2\xa0"));  // U+00A0 is no control character
  // The two bytes c2 9f are U+009F, the last control character before the accepted U+00A0.
  for (const std::string& bad : {std::string(), std::string(129, 'k'), std::string("a\nb"), std::string("\xc2\x9f")}) {
    EXPECT_FALSE(is_valid_idempotency_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmora::feedback_network
