/*
 * Pins the rules that decide whether a request may go out and how much answer is accepted. Method
 * and path are checked together against an allow list, the body is checked for size and syntax,
 * and the path alone selects the answer cap and tells whether it belongs to account verification.
 * The tests are tables of inputs around the limits, passed straight to the rule functions without
 * a client or a network.
 */
#include <gtest/gtest.h>

#include "auth_network/request_rules.hpp"

namespace velmora::auth_network {
namespace {

TEST(RequestRules, MethodAndPathMustMatchARowOfTheAllowList) {
  // 256 characters is the longest cursor accepted, and one more is refused; an empty cursor is
  // fine, but "after=" itself must be there. A wait of 0 or 31 is out of range, and "025" fails
  // for its leading zero.
  const std::string cursor256(256, 'a');
  const struct {
    const char* method;
    std::string path;
    bool allowed;
  } cases[] = {
      {"GET", "/v1/account/session", true},
      {"GET", "/v1/account/profile", true},
      {"GET", "/v1/feedback", true},
      {"POST", "/v1/account/profile", true},
      {"POST", "/v1/auth/sms/send", true},
      {"POST", "/v1/account/closure/confirm", true},
      {"POST", "/v1/auth/diagnostics/feedback", true},
      {"POST", "/v1/account/session", false},
      {"GET", "/v1/auth/logout", false},
      {"get", "/v1/account/session", false},
      {"PUT", "/v1/account/profile", false},
      {"POST", "/v1/feedback", false},
      {"GET", "/v1/account/session/", false},
      {"GET", "/v1/account/session?x=1", false},
      {"GET", "/v1/feedback/events?after=", true},
      {"GET", "/v1/feedback/events?after=Ab09%_.~-", true},
      {"GET", "/v1/feedback/events?after=" + cursor256, true},
      {"GET", "/v1/feedback/events?after=" + cursor256 + "a", false},
      {"GET", "/v1/feedback/events?after=a/b", false},
      {"GET", "/v1/feedback/events?after=a=b", false},
      {"GET", "/v1/feedback/events?after=a&wait=25", true},
      {"GET", "/v1/feedback/events?after=&wait=1", true},
      {"GET", "/v1/feedback/events?after=a&wait=31", false},
      {"GET", "/v1/feedback/events?after=a&wait=0", false},
      {"GET", "/v1/feedback/events?after=a&wait=025", false},
      {"GET", "/v1/feedback/events?after=a&other=1", false},
      {"GET", "/v1/feedback/events?after=中", false},
      {"POST", "/v1/feedback/events?after=", false},
      {"GET", "/v1/feedback/events", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_request(c.method, c.path), c.allowed) << c.method << " " << c.path;
}

TEST(RequestRules, ABodyIsJsonOfAtMost16384Bytes) {
  // Two quotes and 16382 letters make exactly 16384 bytes. The case with a space added is still
  // valid JSON, so only its size can refuse it.
  const std::string padded = "\"" + std::string(16382, 'x') + "\"";
  ASSERT_EQ(padded.size(), 16384u);
  // No body at all is acceptable, but an empty string is a body that is not JSON.
  const struct {
    std::optional<std::string> body;
    bool acceptable;
  } cases[] = {
      {std::nullopt, true},    {"{}", true},           {padded, true},        {padded + " ", false},
      {"word", false},         {"{\"a\":", false},     {"", false},           {"[1, 2]", true},
      {"null", true},          {"{} {}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_acceptable_body(c.body), c.acceptable) << c.body.value_or("<none>").substr(0, 20);
}

TEST(RequestRules, OnlyTheFeedbackListGetsTheLargerCap) {
  // The larger cap depends on the exact path: the events path begins with the same text and still
  // gets 262144.
  EXPECT_EQ(answer_cap_for("/v1/feedback"), 4194304u);
  EXPECT_EQ(answer_cap_for("/v1/account/profile"), 262144u);
  EXPECT_EQ(answer_cap_for("/v1/feedback/events?after="), 262144u);
}

TEST(RequestRules, AccountVerificationPaths) {
  for (const char* path : {"/v1/auth/password/login", "/v1/auth/sms/send", "/v1/auth/sms/verify", "/v1/auth/logout"}) {
    EXPECT_TRUE(is_account_verification_path(path)) << path;
  }
  // The trailing slash after logout shows that whole paths are compared, not prefixes.
  for (const char* path : {"/v1/auth/password/set", "/v1/account/session", "/v1/auth/logout/", ""}) {
    EXPECT_FALSE(is_account_verification_path(path)) << path;
  }
}

}  // namespace
}  // namespace velmora::auth_network
