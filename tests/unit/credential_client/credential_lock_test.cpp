// The program's one credential lock, shared by the credential client (helper runs and direct
// accesses) and the private data key: the keychain is reached by one operation at a time whatever
// module asks, and a holder that fails by an exception leaves every later operation refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "credential_client/credential_client.hpp"
#include "credential_client/file_digest.hpp"
#include "credential_client/secure_commands.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "privacy/private_envelope.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::credential_client {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kSignInAgain = "本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码";
constexpr const char* kLockUnusable = "安全凭据存储暂不可用";

// A keychain that notes how many calls are inside it at once (each stays a little while, so
// overlapping callers would meet) and when the first call arrived.
class WatchedKeychain final : public platform::Keychain {
 public:
  std::expected<std::optional<platform::SecretBytes>, std::string> load(std::string_view service,
                                                                        std::string_view account) override {
    Inside inside(*this);
    return items.load(service, account);
  }
  platform::Status store(std::string_view service, std::string_view account,
                         std::span<const std::uint8_t> secret) override {
    Inside inside(*this);
    if (throw_on_store) throw std::bad_alloc();
    return items.store(service, account, secret);
  }
  platform::Status remove(std::string_view service, std::string_view account) override {
    Inside inside(*this);
    return items.remove(service, account);
  }

  platform::fake::FakeKeychain items;
  std::atomic<int> most_inside{0};
  std::atomic<int> calls{0};
  std::atomic<Clock::rep> first_call{0};
  bool throw_on_store = false;

 private:
  struct Inside {
    explicit Inside(WatchedKeychain& k) : keychain(k) {
      Clock::rep none = 0;
      keychain.first_call.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
      ++keychain.calls;
      const int now = ++keychain.inside;
      int most = keychain.most_inside.load();
      while (now > most && !keychain.most_inside.compare_exchange_weak(most, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Inside() { --keychain.inside; }
    WatchedKeychain& keychain;
  };
  std::atomic<int> inside{0};
};

// A stand-in helper that the client runs on the helper road; `mode` is "answer <hex>" or "hang".
class StandInHelper {
 public:
  StandInHelper() {
    dir_ = fs::temp_directory_path() / ("credential-lock-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path = (dir_ / "PemblorCredentials").string();
    fs::copy_file(FAKE_HELPER, path, fs::copy_options::overwrite_existing);
    script_ = (dir_ / "script").string();
    ::setenv("FAKE_HELPER_SCRIPT", script_.c_str(), 1);
  }
  ~StandInHelper() { fs::remove_all(dir_); }
  void behave(const std::string& mode) { std::ofstream(script_) << mode; }
  HelperRoad road(std::chrono::milliseconds limit) const { return {path, file_sha256_hex(path).value(), limit}; }

  std::string path;

 private:
  fs::path dir_;
  std::string script_;
};

TEST(CredentialLock, PrivacyKeyAndAccountItemsNeverReachTheKeychainAtTheSameTime) {
  auto keychain = std::make_shared<WatchedKeychain>();
  CredentialClient client({keychain, std::nullopt, "scope"});
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        if (!privacy::seal_private_text(*keychain, "内容", "note-" + std::to_string(i))) ++failures;
      }
    });
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        if (!secure_store_account_session(client, "{\"round\":" + std::to_string(round) + "}")) ++failures;
        if (!secure_load_account_session(client)) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GE(keychain->calls.load(), 40 + 20 + 1);
  EXPECT_EQ(keychain->most_inside.load(), 1) << "two keychain operations overlapped";
}

TEST(CredentialLock, ThePrivacyKeyWaitsForAHelperRunToEnd) {
  StandInHelper helper;
  helper.behave("hang");
  auto keychain = std::make_shared<WatchedKeychain>();
  CredentialClient client({keychain, helper.road(std::chrono::milliseconds(400)), "scope"});

  const Clock::time_point started = Clock::now();
  std::thread helper_run([&] {
    (void)secure_load_refresh_token(client);  // holds the lock until the helper is killed at 400 ms
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto sealed = privacy::seal_private_text(*keychain, "内容", "note-1");
  helper_run.join();

  ASSERT_OK(sealed);
  // Without the shared lock the key would be read at about 100 ms; with it, only once the hanging
  // helper has been killed (its limit is 400 ms; some slack for a slow machine's start).
  const Clock::time_point first_call{Clock::duration(keychain->first_call.load())};
  EXPECT_GE(first_call - started, std::chrono::milliseconds(350))
      << "the key was read while a helper run held the lock";
}

// A failure inside the lock is permanent for the process, so it runs in a child process of its own.
TEST(CredentialLockDeathTest, AnExceptionWhileHoldingTheLockRefusesEveryLaterOperation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StandInHelper helper;
        helper.behave("answer 00");
        auto keychain = std::make_shared<WatchedKeychain>();
        keychain->throw_on_store = true;
        CredentialClient direct({keychain, std::nullopt, "scope"});
        CredentialClient helped({keychain, helper.road(std::chrono::seconds(10)), "scope"});
        bool thrown = false;
        try {
          (void)direct.store("com.pemblor.desktop.privacy", "key", "k");
        } catch (const std::bad_alloc&) {
          thrown = true;
        }
        keychain->throw_on_store = false;
        const int calls_before = keychain->calls.load();

        const auto direct_load = direct.load("com.pemblor.desktop.privacy", "key");
        const auto direct_session = secure_load_account_session(direct);
        const auto helper_delete = secure_delete_refresh_token(helped);
        const auto sealed = privacy::seal_private_text(*keychain, "内容", "note-1");
        const bool refused = thrown && !direct_load && direct_load.error() == kLockUnusable && !direct_session &&
                             direct_session.error() == kLockUnusable && !helper_delete &&
                             helper_delete.error() == kSignInAgain && !sealed && sealed.error() == kLockUnusable &&
                             keychain->calls.load() == calls_before;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora::credential_client
