// The direct road: builds that are not the maker's signed build keep the account items in their
// own keychain under build-scoped names; other services keep their plain names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "credential_client/credential_client.hpp"
#include "credential_client/file_digest.hpp"
#include "credential_client/secure_commands.hpp"
#include "credential_client/signed_build.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::credential_client {
namespace {

// Account item failures on this road are all reported with this one text, whatever the keychain
// itself said.
constexpr const char* kSignInAgain = "本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码";

// Each test gets a new fixture, so stored items and injected failures do not carry over. The
// keychain is declared before the client because the client's initializer uses it.
class DirectRoad : public ::testing::Test {
 protected:
  std::shared_ptr<platform::fake::FakeKeychain> keychain = std::make_shared<platform::fake::FakeKeychain>();
  CredentialClient client{{keychain, std::nullopt, "abc123"}};
};

// peek looks into the fake keychain under the full service name, so the test checks the name the
// client built and not merely that a load finds what a store wrote.
TEST_F(DirectRoad, AccountItemsRoundTripUnderTheBuildScopedName) {
  const std::string token(40, 't');
  ASSERT_OK(secure_store_refresh_token(client, token));
  const auto stored = keychain->peek("com.pemblor.desktop.build-v1.abc123", "refresh-token");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(std::string(stored->begin(), stored->end()), token);
  EXPECT_EQ(keychain->item_count(), 1u);

  EXPECT_EQ(secure_load_refresh_token(client).value(), token);
  // 32 bytes is the shortest token accepted. The count staying at 1 shows that the second store
  // overwrote the item under the same name.
  ASSERT_OK(secure_store_refresh_token(client, std::string(32, 'u')));  // replaces
  EXPECT_EQ(keychain->item_count(), 1u);
  ASSERT_OK(secure_delete_refresh_token(client));
  // An absent item is a successful load holding nullopt; a failed load would make value() throw
  // instead.
  EXPECT_EQ(secure_load_refresh_token(client).value(), std::nullopt);
  EXPECT_OK(secure_delete_refresh_token(client)) << "deleting an absent item is success";

  // The phone is stored with blanks around it and loaded without them, so both calls must
  // normalise it to the same account name.
  ASSERT_OK(secure_store_login_password(client, " 13800138000 ", "password1"));
  EXPECT_TRUE(keychain->peek("com.pemblor.desktop.login-password.build-v1.abc123", "phone-13800138000"));
  EXPECT_EQ(secure_load_login_password(client, "13800138000").value(), "password1");
  EXPECT_EQ(secure_load_account_session(client).value(), std::nullopt);
}

// This service name gets no build scope added, and the keychain's own error text reaches the
// caller unchanged.
TEST_F(DirectRoad, OtherServicesKeepTheirPlainNameAndTheirOwnTexts) {
  ASSERT_OK(client.store("com.pemblor.desktop.privacy", "key", "secret"));
  EXPECT_TRUE(keychain->peek("com.pemblor.desktop.privacy", "key"));
  keychain->fail("load", "无法读取系统安全凭据存储");
  EXPECT_EQ(client.load("com.pemblor.desktop.privacy", "key").error(), "无法读取系统安全凭据存储");
}

// Three different keychain texts, one per operation, must all come out as the same request to sign
// in again.
TEST_F(DirectRoad, EveryAccountItemFailureAsksToSignInAgain) {
  keychain->fail("load", "无法读取系统安全凭据存储");
  keychain->fail("store", "无法写入系统安全凭据存储");
  keychain->fail("remove", "无法清除系统安全凭据");
  EXPECT_EQ(secure_load_account_session(client).error(), kSignInAgain);
  // "{}" is 2 bytes and passes the session length rule, so this error comes from the failing store
  // and not from the argument check.
  EXPECT_EQ(secure_store_account_session(client, "{}").error(), kSignInAgain);
  EXPECT_EQ(secure_delete_account_session(client).error(), kSignInAgain);

  // The load failure would hide the UTF-8 check below, and the store failure would stop the test
  // from planting its item.
  keychain->clear_failure("load");
  keychain->clear_failure("store");
  // The byte 0xff never occurs in UTF-8. The item is written straight to the keychain, under the
  // scoped name the client will look up.
  const std::string not_utf8 = "\xff\xfe";
  ASSERT_OK(keychain->store("com.pemblor.desktop.build-v1.abc123", "account-session",
                              {reinterpret_cast<const std::uint8_t*>(not_utf8.data()), not_utf8.size()}));
  EXPECT_EQ(secure_load_account_session(client).error(), kSignInAgain);

  // An empty scope leaves no build-scoped name to use, so the load is refused rather than tried
  // under another name.
  CredentialClient no_scope({keychain, std::nullopt, ""});  // the program's own digest could not be had
  EXPECT_EQ(secure_load_refresh_token(no_scope).error(), kSignInAgain);
}

// A record holds lines of a label and a digest. A match on any line is enough, hex case is
// ignored, and the last line needs no newline.
TEST(SignedBuild, RecordMustNameTheRunningProgram) {
  const std::string digest(64, 'a');
  EXPECT_TRUE(record_names_digest("production " + digest + "\n", digest));
  EXPECT_TRUE(record_names_digest("production " + std::string(64, 'b') + "\nqa " + std::string(64, 'A'), digest));
  EXPECT_FALSE(record_names_digest("production " + std::string(64, 'b') + "\n", digest));
  EXPECT_FALSE(record_names_digest("", digest));
  // An empty digest must not match the empty field after the label, or a program whose digest is
  // unknown would pass as recorded.
  EXPECT_FALSE(record_names_digest("production ", ""));
}

// The directory is built up in stages, and the configuration is computed again after each one:
// nothing beside the program, then a helper with a record of another digest, then a matching
// record.
TEST(SignedBuild, HelperRoadOnlyWhenHelperAndRecordOfThisProgramLieBesideIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("signed-build-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string program = (dir / "velmora").string();
  // The temporary stream closes at the end of the statement, so the contents are on disk before
  // the digest is taken.
  std::ofstream(program) << "program";
  const std::string digest = file_sha256_hex(program).value();

  auto config = config_for_program(program, nullptr);
  EXPECT_FALSE(config.helper) << "no helper, no record";
  EXPECT_EQ(config.build_scope, digest);

  std::ofstream(dir / "PemblorCredentials") << "helper";
  std::ofstream(dir / "velmora.sha256") << "production " << std::string(64, '0') << "\n";
  EXPECT_FALSE(config_for_program(program, nullptr).helper) << "the record names another program";

  std::ofstream(dir / "velmora.sha256") << "production " << digest << "\n";
  config = config_for_program(program, nullptr);
  ASSERT_TRUE(config.helper);
  EXPECT_EQ(config.helper->helper_path, (dir / "PemblorCredentials").string());
  // The pin is the program's built-in value, not a hash of the helper file found here, whose
  // contents are just the word "helper".
  EXPECT_EQ(config.helper->pinned_digest, pinned_helper_digest());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora::credential_client
