// The helper road against a stand-in helper: the frame it receives, how its answers are read, the
// pinned digest, and the bounded wait for a helper that never answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "credential_client/credential_client.hpp"
#include "credential_client/file_digest.hpp"
#include "credential_client/secure_commands.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::credential_client {
namespace {

namespace fs = std::filesystem;
// Tests compare with this exact text, since account item failures on the helper road do not tell
// the caller what went wrong.
constexpr const char* kSignInAgain = "本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码";

class HelperRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() / ("credential-client-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    helper = (dir / "PemblorCredentials").string();
    // Working on a copy lets a test alter the helper without touching the built binary.
    fs::copy_file(FAKE_HELPER, helper, fs::copy_options::overwrite_existing);
    script = (dir / "script").string();
    ::setenv("FAKE_HELPER_SCRIPT", script.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The helper reads the script when it starts, so a new answer applies from the next run on. The
  // temporary stream has closed the file by then.
  void answer(const std::string& mode, const std::string& hex = "") { std::ofstream(script) << mode << ' ' << hex; }
  // Returns an empty string when the file does not exist, which is how tests tell that no helper
  // has recorded a frame.
  std::string frame() const {
    std::ifstream in(script + ".frame", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The digest is taken from the helper file at this moment, so later changes to the file no
  // longer match the client's pin.
  CredentialClient client(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return CredentialClient({keychain, HelperRoad{helper, file_sha256_hex(helper).value(), limit}, "scope"});
  }

  fs::path dir;
  std::string helper, script;
  std::shared_ptr<platform::fake::FakeKeychain> keychain = std::make_shared<platform::fake::FakeKeychain>();
};

TEST_F(HelperRoadTest, SendsTheFrameAndReadsTheAnswer) {
  auto c = client();
  answer("answer", "01736563726574");  // found: "secret"
  EXPECT_EQ(secure_load_login_password(c, "13800138000").value(), "secret");
  // The explicit length 18 keeps the NUL bytes in the literal: 8 of magic, one for the operation,
  // one for the kind, then two 4-byte little-endian lengths. Here 0x11 is 17, the size of "phone-"
  // plus 11 digits, and the secret length is 0 for a load.
  EXPECT_EQ(frame(), std::string("PBLCRED1\x00\x01\x11\x00\x00\x00\x00\x00\x00\x00", 18) + "phone-13800138000");

  answer("answer", "00");
  const std::string token(32, 'k');
  ASSERT_OK(secure_store_refresh_token(c, token));
  // A store has operation byte 1. 0x0d is the 13 bytes of "refresh-token" and 0x20 the 32 bytes of
  // the token, which follows the account name.
  EXPECT_EQ(frame(), std::string("PBLCRED1\x01\x00\x0d\x00\x00\x00\x20\x00\x00\x00", 18) + "refresh-token" + token);
  EXPECT_EQ(secure_load_account_session(c).value(), std::nullopt);  // 0x00 to a load: no item
  EXPECT_EQ(frame(), std::string("PBLCRED1\x00\x00\x0f\x00\x00\x00\x00\x00\x00\x00", 18) + "account-session");
  EXPECT_EQ(keychain->item_count(), 0u) << "the signed build never writes account items itself";

  answer("answer", "01");  // found, empty
  // A found but empty item is an empty string, distinct from the nullopt that means no item.
  EXPECT_EQ(secure_load_refresh_token(c).value(), std::string());
}

// Each case breaks one part of the reply: its size, its first byte, the encoding of the secret or
// the exit code. The "00" with exit code 1 would otherwise read as no item.
TEST_F(HelperRoadTest, AnswersOutsideTheProtocolAskToSignInAgain) {
  auto c = client();
  const struct {
    const char* mode;
    const char* hex;
  } cases[] = {
      {"answer", ""},      // nothing
      {"answer", "0000"},  // 0x00 with more after it
      {"answer", "02"},    // the helper's failure
      {"answer", "01ff"},  // not UTF-8
      {"exit1", "00"},     // right byte, wrong exit code
      {"answer", "05"},
  };
  for (const auto& k : cases) {
    answer(k.mode, k.hex);
    const auto loaded = secure_load_refresh_token(c);
    ASSERT_FALSE(loaded.has_value()) << k.mode << " " << k.hex;
    EXPECT_EQ(loaded.error(), kSignInAgain);
  }
  answer("answer", "01");  // "found" is no answer to a store
  EXPECT_EQ(secure_store_account_session(c, "{}").error(), kSignInAgain);
}

// The client must exist before the file is changed, because client() pins the digest of whatever
// file it finds.
TEST_F(HelperRoadTest, AReplacedHelperIsRefusedWithoutFallingBackToTheKeychain) {
  auto c = client();
  // Appending changes the digest while the original contents stay in place.
  std::ofstream(helper, std::ios::app) << "tampered";
  answer("answer", "00");
  EXPECT_EQ(secure_store_refresh_token(c, std::string(32, 'k')).error(), kSignInAgain);
  EXPECT_EQ(secure_load_refresh_token(c).error(), kSignInAgain);
  EXPECT_EQ(keychain->item_count(), 0u);
  EXPECT_TRUE(frame().empty()) << "the replaced helper must not have been started";
}

// The script would answer "00" if asked, so the empty frame, together with the item in the
// keychain, shows that the store took the direct road.
TEST_F(HelperRoadTest, OtherServicesNeverReachTheHelper) {
  auto c = client();
  answer("answer", "00");
  ASSERT_OK(c.store("com.pemblor.desktop.privacy", "key", "k"));
  EXPECT_TRUE(keychain->peek("com.pemblor.desktop.privacy", "key"));
  EXPECT_TRUE(frame().empty());
}

// The helper exits without reading, so writing the rest of the frame hits a closed pipe. That
// raises SIGPIPE, whose default action would end the whole test program.
TEST_F(HelperRoadTest, AHelperThatStopsReadingFailsTheStoreWithoutEndingTheProgram) {
  auto c = client();
  answer("noread", "00");
  // 1 MiB is more than a pipe normally buffers, so the write cannot complete unread. The session
  // command would refuse this size, above its 8192 bytes, so the test calls store directly.
  const auto done = c.store("com.pemblor.desktop", "account-session", std::string(1 << 20, 's'));
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error(), kSignInAgain);
}

TEST_F(HelperRoadTest, AHangingHelperIsKilledAtTheDeadlineAndTheLockIsReleased) {
  auto c = client(std::chrono::milliseconds(300));
  answer("hang");
  const auto started = std::chrono::steady_clock::now();
  const auto loaded = secure_load_refresh_token(c);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), kSignInAgain);
  // The bound leaves room for a slow machine, yet stays below the fixture's default limit of 10
  // seconds.
  EXPECT_LT(took, std::chrono::seconds(5));

  // The lock is free again: an operation from another thread (the direct road of another service)
  // and a helper run both go through.
  std::expected<void, std::string> other;
  // join comes before other is read, so the result is complete and needs no lock of its own.
  std::thread([&] { other = c.store("com.pemblor.desktop.privacy", "key", "k"); }).join();
  EXPECT_OK(other);
  answer("answer", "00");
  EXPECT_OK(secure_delete_refresh_token(c));
}

}  // namespace
}  // namespace velmora::credential_client
