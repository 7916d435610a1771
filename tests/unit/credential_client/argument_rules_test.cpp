// The secure-storage commands' argument rules, checked before any keychain access.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "credential_client/argument_rules.hpp"
#include "credential_client/secure_commands.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::credential_client {
namespace {

// One length to try: what selects the command and its error text, bytes is the size of the value
// passed to it.
struct LengthCase {
  const char* what;
  std::size_t bytes;
  bool accepted;
};

// Each rule is tried on both sides of both limits: 32 to 256 bytes for a token, 1 to 8192 for a
// session, 8 to 64 for a password.
TEST(CredentialArguments, LengthRulesCountBytesAndStopBeforeTheKeychain) {
  auto keychain = std::make_shared<platform::fake::FakeKeychain>();
  // With no helper road configured, accepted values go directly to the fake keychain, so a store
  // that passes the length rule succeeds.
  CredentialClient client({keychain, std::nullopt, "scope"});
  const std::string phone = "13800138000";
  const LengthCase cases[] = {
      {"token", 31, false},    {"token", 32, true},    {"token", 256, true},   {"token", 257, false},
      {"session", 0, false},   {"session", 1, true},   {"session", 8192, true}, {"session", 8193, false},
      {"password", 7, false},  {"password", 8, true},  {"password", 64, true}, {"password", 65, false},
  };
  for (const auto& c : cases) {
    // The filler is a one-byte character, so the string's size is exactly the length under test.
    const std::string value(c.bytes, 'x');
    const std::string what = c.what;
    DoneAnswer done = what == "token"     ? secure_store_refresh_token(client, value)
                      : what == "session" ? secure_store_account_session(client, value)
                                          : secure_store_login_password(client, phone, value);
    const char* text = what == "token" ? "刷新令牌格式不正确" : what == "session" ? "账号状态格式不正确" : "密码格式不正确";
    if (c.accepted) {
      EXPECT_OK(done) << c.what << " " << c.bytes;
    } else {
      ASSERT_FALSE(done.has_value()) << c.what << " " << c.bytes;
      EXPECT_EQ(done.error(), text);
    }
  }
  // Lengths are bytes, not characters: three 3-byte characters make a valid 9-byte password.
  EXPECT_OK(check_login_password("密码密"));
  // Two 3-byte characters make 6 bytes, under the minimum of 8.
  EXPECT_FALSE(check_login_password("密码").has_value());
}

// A valid number has 11 digits and starts with 1. Blanks around it are trimmed before the account
// name is built, but a blank inside it is refused, as in "1380 138000".
TEST(CredentialArguments, PhoneNumbers) {
  const struct {
    const char* phone;
    const char* account;  // nullptr: refused
  } cases[] = {
      {"13800138000", "phone-13800138000"}, {"  13800138000\t", "phone-13800138000"},
      {"1380013800", nullptr},              {"138001380000", nullptr},
      {"23800138000", nullptr},             {"1380013800a", nullptr},
      {"", nullptr},                        {"1380 138000", nullptr},
  };
  for (const auto& c : cases) {
    const auto account = login_password_account(c.phone);
    if (c.account) {
      // The assertion ends the test on a refusal, so the dereference below never touches an
      // expected that holds an error.
      ASSERT_OK(account) << c.phone;
      EXPECT_EQ(*account, c.account);
    } else {
      ASSERT_FALSE(account.has_value()) << c.phone;
      EXPECT_EQ(account.error(), "手机号格式不正确");
    }
  }
}

// Both arguments break their rules: the phone has ten digits and starts with 2, and "short" has 5
// bytes. The error text therefore shows which check ran first.
TEST(CredentialArguments, BadPhoneIsReportedBeforeThePassword) {
  CredentialClient client({std::make_shared<platform::fake::FakeKeychain>(), std::nullopt, "scope"});
  const auto done = secure_store_login_password(client, "2380013800", "short");
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), "手机号格式不正确");
}

}  // namespace
}  // namespace velmora::credential_client
