/*
 * Checks the rules that decide on a request before the keyring is involved: the header's fixed
 * fields and length limits, the account names allowed for each kind, and the service name an item
 * is filed under. These are plain functions of their arguments, so the tests are tables of inputs
 * and expected results. The header is judged without the account or data that follow it.
 */
#include <gtest/gtest.h>

#include <string>

#include "credentials/request_frame.hpp"
#include "credentials/service_name.hpp"
#include "frame_builder.hpp"

namespace pemblor::credentials {
namespace {

using testing::frame;

// The span has a fixed size, so bytes must hold at least a whole header; anything after it is not
// passed on.
std::optional<CredentialRequestFrame> decode(const std::vector<unsigned char>& bytes) {
  return decode_frame_header(std::span<const unsigned char, frame_header_size>(bytes.data(), frame_header_size));
}

TEST(CredentialFrameHeader, AcceptsOnlyHeadersWithinEveryRule) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    bool accepted;
  };
  // Lengths given explicitly need not match the content: an account length of 256 is accepted with
  // "x" behind it. In 0x01000001 the lowest byte alone would read as a valid 1, so the row fails
  // unless all four bytes count.
  const Case cases[] = {
      {"load", frame(0, 0, "refresh-token"), true},
      {"store with data", frame(1, 1, "phone-1", "pw"), true},
      {"store with no data", frame(1, 0, "account-session"), true},
      {"delete", frame(2, 1, "phone-1"), true},
      {"store of exactly 1 MiB", frame(1, 0, "x", {}, -1, 0x100000), true},
      {"account of 256 bytes", frame(0, 0, "x", {}, 256), true},
      {"wrong magic", frame(0, 0, "refresh-token", {}, -1, -1, "PBLCRED2"), false},
      {"lowercase magic", frame(0, 0, "refresh-token", {}, -1, -1, "pblcred1"), false},
      {"op 3", frame(3, 0, "refresh-token"), false},
      {"op 255", frame(255, 0, "refresh-token"), false},
      {"kind 2", frame(0, 2, "refresh-token"), false},
      {"account length 0", frame(0, 0, "", {}, 0), false},
      {"account length 257", frame(0, 0, "x", {}, 257), false},
      {"account length with a high byte set", frame(0, 0, "x", {}, 0x01000001), false},
      {"store over 1 MiB", frame(1, 0, "x", {}, -1, 0x100001), false},
      {"load carrying data", frame(0, 0, "refresh-token", "x"), false},
      {"delete carrying data", frame(2, 0, "refresh-token", "x"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes).has_value(), c.accepted) << c.what;
}

TEST(CredentialFrameHeader, ReadsLengthsLittleEndian) {
  // 0x100 is stored as 00 01 00 00; read the other way round it would be 65,536 and be refused as
  // over 256. 0xF0405 is 984,069, just under the 1 MiB limit, and its four bytes all differ, so
  // any swap would show.
  const auto header = decode(frame(1, 1, "x", {}, 0x00000100, 0x000F0405));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->op, CredentialOp::store);
  EXPECT_EQ(header->kind, CredentialKind::login_password);
  EXPECT_EQ(header->account_length, 0x100u);
  EXPECT_EQ(header->data_length, 0xF0405u);
}

TEST(CredentialAccountName, FollowsTheRuleOfItsKind) {
  using enum CredentialKind;
  struct Case {
    CredentialKind kind;
    std::string account;
    bool accepted;
  };
  // The explicit length 9 keeps the NUL and the "x" after it in the name. The rows with escapes
  // cover valid three-byte UTF-8 and, further down, sequences that look like UTF-8 but are not
  // allowed.
  const Case cases[] = {
      {token_or_session, "refresh-token", true},
      {token_or_session, "account-session", true},
      {token_or_session, "refresh-token ", false},
      {token_or_session, "Refresh-Token", false},
      {token_or_session, "phone-13800000000", false},
      {login_password, "phone-1", true},
      {login_password, "phone-13800000000", true},
      {login_password, "phone-\xE5\xBC\xA0", true},
      {login_password, "phone-", false},
      {login_password, "phone", false},
      {login_password, "Phone-1", false},
      {login_password, "refresh-token", false},
      {login_password, "account-session", false},
      {login_password, std::string("phone-1\0x", 9), false},
      {login_password, "phone-\xFF", false},
      {login_password, "phone-\xC0\xAF", false},       // overlong "/"
      {login_password, "phone-\xED\xA0\x80", false},   // surrogate
      {login_password, "phone-\xE5\xBC", false},       // cut short
      {login_password, "phone-\xF4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    // The kind is printed as a number because a scoped enum has no stream output of its own.
    EXPECT_EQ(account_name_allowed(c.kind, c.account), c.accepted) << static_cast<int>(c.kind) << " " << c.account;
  }
}

TEST(CredentialServiceName, SeparatesKindsAndQaBuilds) {
  // The kind changes the middle of the name and a QA parent adds ".qa" at the end, so the four
  // combinations give four different names and no two share items.
  EXPECT_EQ(service_name(CredentialKind::token_or_session, ParentIdentity::production),
            "com.pemblor.desktop.stable-v1.x86_64");
  EXPECT_EQ(service_name(CredentialKind::token_or_session, ParentIdentity::qa),
            "com.pemblor.desktop.stable-v1.x86_64.qa");
  EXPECT_EQ(service_name(CredentialKind::login_password, ParentIdentity::production),
            "com.pemblor.desktop.login-password.stable-v1.x86_64");
  EXPECT_EQ(service_name(CredentialKind::login_password, ParentIdentity::qa),
            "com.pemblor.desktop.login-password.stable-v1.x86_64.qa");
}

}  // namespace
}  // namespace pemblor::credentials
