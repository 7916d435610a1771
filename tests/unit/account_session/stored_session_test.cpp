/*
 * Checks which stored session texts yield an account id and how adopting them changes the
 * signed-in account. One table of session texts serves both tests: the first compares the
 * extracted id of each row, the second feeds the rows without an id to the adopting function and
 * expects no change. The signed-in account outlives a single call, so the second test clears it
 * before and after.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account_session/account_session.hpp"
#include "account_session/stored_session.hpp"

namespace velmora::account_session {
namespace {

// `account` is the expected id, or nullopt when the text must yield none; `what` labels the row in
// a failure.
struct SessionCase {
  const char* what;
  std::string text;
  std::optional<std::string> account;
};

// The id is taken unchanged: blanks stay, and the escaped zero gives a three-byte id, hence the
// explicit length 3 where a plain literal would end after "a".
const SessionCase kCases[] = {
    {"a login answer", R"({"userId":"u-1001","accessToken":"a","refreshToken":"r","phone":"138****8000"})", "u-1001"},
    {"only the id", R"({"userId":"张三"})", "张三"},
    {"white space is part of the id", R"({"userId":" u 1 "})", " u 1 "},
    {"an escaped id", R"({"userId":"a\u0000b"})", std::string("a\0b", 3)},
    {"an empty id", R"({"userId":""})", std::nullopt},
    {"a number", R"({"userId":1001})", std::nullopt},
    {"null", R"({"userId":null})", std::nullopt},
    {"an object", R"({"userId":{"id":"u"}})", std::nullopt},
    {"no member", R"({"user":"u-1001"})", std::nullopt},
    {"another case", R"({"userid":"u-1001"})", std::nullopt},
    {"nested deeper", R"({"data":{"userId":"u-1001"}})", std::nullopt},
    {"an array", R"([{"userId":"u-1001"}])", std::nullopt},
    {"a JSON string", R"("u-1001")", std::nullopt},
    {"not JSON", "userId=u-1001", std::nullopt},
    {"cut short", R"({"userId":"u-1001")", std::nullopt},
    {"trailing text", R"({"userId":"u-1001"} x)", std::nullopt},
    {"empty", "", std::nullopt},
};

TEST(StoredSession, AccountIdIsANonEmptyTextUserIdOfAnObject) {
  for (const auto& c : kCases) {
    EXPECT_EQ(account_id_of_session(c.text), c.account) << c.what;
  }
}

TEST(StoredSession, OnlyAUsableSessionChangesTheSignedInAccount) {
  // Starts from a known state, whatever ran earlier in the same process.
  clear_signed_in_account();
  adopt_session_account(R"({"phone":"138****8000"})");
  EXPECT_EQ(signed_in_account_id(), std::unexpected(std::string(kNotSignedInText)));

  adopt_session_account(R"({"userId":"u-1"})");
  EXPECT_EQ(signed_in_account_id(), "u-1");
  // A session without a usable id neither signs out nor switches the account.
  for (const auto& c : kCases) {
    // Rows with an id are skipped, since they would switch the account.
    if (!c.account) adopt_session_account(c.text);
  }
  EXPECT_EQ(signed_in_account_id(), "u-1");
  // Another account's session switches to it.
  adopt_session_account(R"({"userId":"u-2","serverTime":"2026-01-01T00:00:00Z"})");
  EXPECT_EQ(signed_in_account_id(), "u-2");
  clear_signed_in_account();
}

}  // namespace
}  // namespace velmora::account_session
