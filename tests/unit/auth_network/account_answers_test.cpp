// What the native side learns of the account from service answers, and the closed-account record.
#include <gtest/gtest.h>

#include "account_session/answer_account.hpp"
#include "account_session/closed_account.hpp"

namespace velmora::account_session {
namespace {

// The path, the status and the body must all fit. The same body that names u-1 after a login gives
// nothing with status 401 or from the token refresh and profile paths.
TEST(AccountAnswers, OnlyA200SignInOrSessionAnswerNamesTheAccount) {
  const std::string named = R"({"data":{"userId":"u-1","accessToken":"t"}})";
  const struct {
    const char* path;
    long status;
    std::string body;
    // Empty means the answer names nobody. That covers a userId outside data, an empty one, a
    // number, data that is itself a string, and text that is not JSON, which must not throw.
    std::optional<std::string> account;
  } cases[] = {
      {"/v1/auth/sms/verify", 200, named, "u-1"},
      {"/v1/auth/password/login", 200, named, "u-1"},
      {"/v1/auth/password/set", 200, named, "u-1"},
      {"/v1/account/session", 200, R"({"data":{"userId":"u-2","phone":"138****0000"}})", "u-2"},
      {"/v1/auth/sms/verify", 401, named, std::nullopt},
      {"/v1/auth/token/refresh", 200, named, std::nullopt},
      {"/v1/account/profile", 200, named, std::nullopt},
      {"/v1/auth/sms/verify", 200, R"({"userId":"u-1"})", std::nullopt},
      {"/v1/auth/sms/verify", 200, R"({"data":{"userId":""}})", std::nullopt},
      {"/v1/auth/sms/verify", 200, R"({"data":{"userId":7}})", std::nullopt},
      {"/v1/auth/sms/verify", 200, R"({"data":"u-1"})", std::nullopt},
      {"/v1/auth/sms/verify", 200, "not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(account_of_answer(c.path, c.status, c.body), c.account) << c.path << " " << c.body;
}

// closed has to be the JSON value true; the string "true" does not count. A closure without a
// usable userId is not confirmed either, since nothing would say whose account was closed.
TEST(AccountAnswers, AClosureIsConfirmedByA200WithClosedTrueAndAnAccount) {
  const struct {
    long status;
    const char* body;
    std::optional<std::string> account;
  } cases[] = {
      {200, R"({"data":{"closed":true,"userId":"u-1"}})", "u-1"},
      {200, R"({"data":{"closed":false,"userId":"u-1"}})", std::nullopt},
      {200, R"({"data":{"closed":"true","userId":"u-1"}})", std::nullopt},
      {200, R"({"data":{"closed":true}})", std::nullopt},
      {200, R"({"data":{"closed":true,"userId":""}})", std::nullopt},
      {400, R"({"data":{"closed":true,"userId":"u-1"}})", std::nullopt},
      {200, R"({"error":{"code":"INVALID_CHALLENGE"}})", std::nullopt},
      {200, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(confirmed_closure_account(c.status, c.body), c.account) << c.body;
}

TEST(ClosedAccount, AcceptedOnceForTheSameAccountWithin90Seconds) {
  using namespace std::chrono;
  // Read once and used for both the record and the check, so an age is exact and the test does not
  // sleep: 90 s is still accepted, 90.001 s is not.
  const auto at = MonotonicClock::now();
  const struct {
    const char* account;
    MonotonicClock::duration age;
    bool accepted;
  } cases[] = {
      {"u-1", seconds(0), true},
      {"u-1", seconds(90), true},
      {"u-1", seconds(90) + milliseconds(1), false},
      {"u-2", seconds(1), false},
  };
  for (const auto& c : cases) {
    // Made anew for each case, because an accepted record is emptied.
    std::optional<ClosedAccountRecord> record = ClosedAccountRecord{"u-1", at};
    const auto result = accept_closed_account_record(record, c.account, at + c.age);
    // The u-2 case is only 1 s old, so it is the other account that gets it refused, not the age.
    EXPECT_EQ(result.has_value(), c.accepted) << c.account;
    // Accepted: consumed. Refused: kept, with the refusal's text.
    EXPECT_EQ(record.has_value(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(result.error(), kClosureNotConfirmedText);
    }
  }
  std::optional<ClosedAccountRecord> none;
  // With nothing recorded there is nothing to confirm, so the request is refused.
  EXPECT_FALSE(accept_closed_account_record(none, "u-1", at));
}

TEST(ClosedAccount, TheProcessRecordIsReachedUnderItsLock) {
  {
    // The inner scope gives up the access before the state is locked again below. It also shows
    // that the record belongs to the process and outlives the access that wrote it.
    auto access = lock_closed_account_state();
    ASSERT_TRUE(access);
    access->record() = ClosedAccountRecord{"u-9", MonotonicClock::now()};
  }
  auto access = lock_closed_account_state();
  // The access is checked before the record is read through it.
  ASSERT_TRUE(access && access->record());
  EXPECT_EQ(access->record()->account_id, "u-9");
  // Accepting through access->record() empties the process's own record, not a copy, so no record
  // is left behind for later tests in the same process.
  EXPECT_TRUE(accept_closed_account_record(access->record(), "u-9", MonotonicClock::now()));
  EXPECT_FALSE(access->record());
}

}  // namespace
}  // namespace velmora::account_session
