// Run by run_with_keyring.sh, one mode per ctest entry, each on its own private session bus:
// "keyring" and "locked" with a fresh gnome-keyring whose login collection the script unlocked
// with a throwaway password; "no_collection" with a gnome-keyring that has no login keyring,
// hence no default collection; "no_bus" with an address nobody listens on; "no_service" with a bus
// that has no secret service and cannot start one.
#include "platform/secret_service/secret_service_keychain.hpp"
#include "tests/support/assert_ok.hpp"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

namespace velmora::platform::secret_service {
namespace {

SecretBytes bytes(std::string_view text) { return SecretBytes(text.begin(), text.end()); }

// The keyring tests write items; they must never reach the user's own keyring.
void require_private_keyring() {
  const char* flag = std::getenv("VELMORA_PRIVATE_KEYRING");
  ASSERT_TRUE(flag != nullptr && std::string(flag) == "1")
      << "run through run_with_keyring.sh, which starts a throwaway keyring";
}

TEST(SecretServiceKeychainTest, StoresLoadsReplacesAndRemovesByServiceAndAccount) {
  require_private_keyring();
  SecretServiceKeychain keychain;
  const SecretBytes binary = {0x00, 0xff, 0x10, 0x00, 0x80, 0x7f};
  const SecretBytes base64_key = bytes("q83vASNFZ4mrze8BI0VniavN7wEjRWeJq83vASNFZ4k=");

  struct Item {
    std::string service, account;
    SecretBytes secret;
  };
  const Item items[] = {
      {"com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4", base64_key},
      {"com.pemblor.desktop.privacy", "another-account", binary},
      {"com.pemblor.desktop.other", "mrqwv-kloj-bkm-e4", bytes("密码-utf8")},
  };
  for (const auto& item : items) {
    auto before = keychain.load(item.service, item.account);
    ASSERT_OK(before);
    EXPECT_EQ(*before, std::nullopt) << item.service << " / " << item.account;
    ASSERT_OK(keychain.store(item.service, item.account, item.secret));
  }
  for (const auto& item : items) {
    auto loaded = keychain.load(item.service, item.account);
    ASSERT_OK(loaded);
    EXPECT_EQ(*loaded, item.secret) << item.service << " / " << item.account;
  }

  ASSERT_OK(keychain.store(items[0].service, items[0].account, bytes("replacement")));
  EXPECT_EQ(keychain.load(items[0].service, items[0].account).value(), bytes("replacement"));
  EXPECT_EQ(keychain.load(items[1].service, items[1].account).value(), binary);

  ASSERT_OK(keychain.remove(items[0].service, items[0].account));
  EXPECT_EQ(keychain.load(items[0].service, items[0].account).value(), std::nullopt);
  EXPECT_OK(keychain.remove(items[0].service, items[0].account)) << "removing a missing item succeeds";
  EXPECT_EQ(keychain.load(items[2].service, items[2].account).value(), bytes("密码-utf8"));
}

TEST(SecretServiceKeychainTest, NamesThatAreNotUtf8TextAreRefusedNotTruncated) {
  require_private_keyring();
  SecretServiceKeychain keychain;
  ASSERT_OK(keychain.store("svc", "acct", bytes("secret")));
  const std::string with_nul("acct\0tail", 9);
  EXPECT_EQ(keychain.load("svc", with_nul).error(), kKeychainReadFailedText);
  EXPECT_EQ(keychain.store("svc", with_nul, bytes("other")).error(), kKeychainWriteFailedText);
  EXPECT_EQ(keychain.remove("svc", with_nul).error(), kKeychainClearFailedText);
  EXPECT_EQ(keychain.load("svc", "\xff\xfe").error(), kKeychainReadFailedText);
  EXPECT_EQ(keychain.load("svc", "acct").value(), bytes("secret"));
}

// Locks the default collection behind the keychain's back. The keychain must leave it locked and
// fail: it never asks the service to unlock (run_with_keyring.sh fails the run on any unlock
// request, the call that would show the desktop's password prompt).
void lock_default_collection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_NE(service, nullptr);
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_EQ(locked, 1);
}

TEST(SecretServiceKeychainLockedTest, LockedKeyringIsAnErrorNeverAbsent) {
  require_private_keyring();
  SecretServiceKeychain keychain;
  ASSERT_OK(keychain.store("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4", bytes("key")));
  lock_default_collection();

  EXPECT_EQ(keychain.load("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4").error(), kKeychainReadFailedText);
  EXPECT_EQ(keychain.load("com.pemblor.desktop.privacy", "never-stored").error(), kKeychainReadFailedText);
  EXPECT_EQ(keychain.store("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4", bytes("new")).error(),
            kKeychainWriteFailedText);
  EXPECT_EQ(keychain.remove("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4").error(), kKeychainClearFailedText);
}

TEST(SecretServiceKeychainUnavailableTest, UnreachableServiceOrNoDefaultCollectionIsAnErrorNeverAbsent) {
  SecretServiceKeychain keychain;
  EXPECT_EQ(keychain.load("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4").error(), kKeychainUnavailableText);
  EXPECT_EQ(keychain.store("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4", bytes("key")).error(),
            kKeychainUnavailableText);
  EXPECT_EQ(keychain.remove("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4").error(), kKeychainUnavailableText);
}

}  // namespace
}  // namespace velmora::platform::secret_service
