/*
 * Pins what tests built on the fake keychain may rely on: items are kept by service and account
 * together, an absent item differs from an error, and a failure switched on for one operation
 * refuses that operation until it is cleared.
 */
#include "platform/fake/fake_keychain.hpp"
#include "tests/support/assert_ok.hpp"

#include <gtest/gtest.h>

namespace velmora::platform::fake {
namespace {

SecretBytes bytes(std::string_view text) { return SecretBytes(text.begin(), text.end()); }

TEST(FakeKeychainTest, ItemsAreAddressedByServiceAndAccount) {
  FakeKeychain keychain;
  ASSERT_OK(keychain.store("svc", "acct", bytes("one")));
  ASSERT_OK(keychain.store("svc", "other", bytes("two")));
  ASSERT_OK(keychain.store("svc2", "acct", bytes("three")));
  ASSERT_OK(keychain.store("svc", "acct", bytes("replaced")));

  EXPECT_EQ(keychain.load("svc", "acct").value(), bytes("replaced"));
  EXPECT_EQ(keychain.load("svc", "other").value(), bytes("two"));
  EXPECT_EQ(keychain.load("svc2", "acct").value(), bytes("three"));
  // Both names are in use, but not as a pair. Absence is a successful load that holds no value.
  EXPECT_EQ(keychain.load("svc2", "other").value(), std::nullopt);
  // Four stores leave three items, because the last one replaced the first.
  EXPECT_EQ(keychain.item_count(), 3u);

  ASSERT_OK(keychain.remove("svc", "acct"));
  EXPECT_EQ(keychain.load("svc", "acct").value(), std::nullopt);
  EXPECT_OK(keychain.remove("svc", "acct")) << "removing a missing item succeeds";
  EXPECT_EQ(keychain.item_count(), 2u);
}

TEST(FakeKeychainTest, SwitchedOnFailureIsAnErrorAndChangesNothing) {
  FakeKeychain keychain;
  ASSERT_OK(keychain.store("svc", "acct", bytes("kept")));
  keychain.fail("load", "locked");
  keychain.fail("store", "locked");
  keychain.fail("remove", "locked");

  auto loaded = keychain.load("svc", "acct");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "locked");
  auto missing = keychain.load("svc", "missing");
  ASSERT_FALSE(missing) << "a failing keychain never answers \"absent\"";
  EXPECT_EQ(keychain.store("svc", "acct", bytes("new")).error(), "locked");
  EXPECT_EQ(keychain.remove("svc", "acct").error(), "locked");
  // The load switch is still on here, so peek is what shows that the refused store and remove left
  // the item alone.
  EXPECT_EQ(keychain.peek("svc", "acct"), bytes("kept"));

  keychain.clear_failure("load");
  EXPECT_EQ(keychain.load("svc", "acct").value(), bytes("kept"));
  EXPECT_FALSE(keychain.store("svc", "acct", bytes("new"))) << "other switches stay on";
}

}  // namespace
}  // namespace velmora::platform::fake
