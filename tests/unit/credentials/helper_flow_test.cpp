/*
 * Runs credential_helper_main against in-memory fakes and checks its exit code, its answer bytes,
 * how much input it took and what the keyring holds afterwards. Each call of run() builds new
 * streams and a new keychain but borrows the ring, so what one call stores the next can load. The
 * parent is passed by value, so its scripted answers start afresh with each run. The tests expect
 * 0x00 for done or absent, 0x01 followed by the secret for found, 0x02 for a refusal or keyring
 * failure, and no output at all for a malformed frame.
 */
#include "credentials/helper_flow.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame_builder.hpp"

namespace pemblor::credentials {
namespace {

using testing::bytes;
using testing::frame;
using Bytes = std::vector<unsigned char>;

// The defaults describe a recognised production parent that stays in place, so a test sets only
// the answer that should go wrong. An identity of nullopt means the parent was not recognised.
class FakeParent final : public ParentGuard {
 public:
  std::optional<ParentIdentity> identity = ParentIdentity::production;
  std::deque<bool> unchanged_answers;  // consumed in order; true once exhausted
  std::optional<ParentIdentity> identify() override { return identity; }
  // One scripted answer is used up per call: {true, false} passes the first check and fails the
  // second, which places the change of parent between the two.
  bool unchanged() override {
    if (unchanged_answers.empty()) return true;
    const bool answer = unchanged_answers.front();
    unchanged_answers.pop_front();
    return answer;
  }
};

class FakeStreams final : public HelperStreams {
 public:
  explicit FakeStreams(Bytes input) : input_(std::move(input)) {}
  bool pipes = true;
  std::size_t consumed = 0;
  Bytes output;
  bool both_pipes() override { return pipes; }
  // A short input is still handed over before false is returned: with 3 bytes left and 10 wanted,
  // 3 are copied and consumed grows by 3. Thus consumed never passes the input size, and the
  // subtraction cannot wrap as long as tests only read the counter.
  bool read_exact(std::span<unsigned char> into) override {
    const std::size_t available = std::min(into.size(), input_.size() - consumed);
    std::copy_n(input_.begin() + static_cast<long>(consumed), available, into.begin());
    consumed += available;
    return available == into.size();
  }
  void write_all(std::span<const unsigned char> bytes) override { output.insert(output.end(), bytes.begin(), bytes.end()); }

 private:
  Bytes input_;
};

// The keyring: items by (service, account), shared between runs like the real one.
struct FakeKeyring {
  std::map<std::pair<std::string, std::string>, Bytes> items;
  bool locked = false;
  // Fails add, replace and delete but leaves find working, so a write can fail after its item was
  // located.
  bool failing_writes = false;
  // Counts calls of find across runs; zero shows that the flow stopped before it searched the
  // keyring.
  int lookups = 0;
};

class FakeKeychain final : public HelperKeychain {
 public:
  explicit FakeKeychain(FakeKeyring& ring) : ring_(ring) {}
  bool open_unlocked() override { return !ring_.locked; }
  // The key is remembered even when nothing is found. found_secret, replace_found and delete_found
  // act on that key, so find has to come before them.
  Lookup find(const std::string& service, const std::string& account, bool) override {
    ++ring_.lookups;
    key_ = {service, account};
    return ring_.items.contains(key_) ? Lookup::found : Lookup::not_found;
  }
  // at() throws for an absent key, so this may follow only a successful find. The span views the
  // ring's own bytes and holds until that item is changed or erased.
  std::span<const unsigned char> found_secret() override { return ring_.items.at(key_); }
  // The failure switch is tested before the map is touched, so a failed write leaves the old
  // secret in place. An existing item is overwritten.
  bool add(const std::string& service, const std::string& account, std::span<const unsigned char> secret) override {
    if (ring_.failing_writes) return false;
    ring_.items[{service, account}].assign(secret.begin(), secret.end());
    return true;
  }
  bool replace_found(std::span<const unsigned char> secret) override { return add(key_.first, key_.second, secret); }
  // erase returns 0 for an absent key, which makes this false; a failing ring short-circuits and
  // keeps the item.
  bool delete_found() override { return !ring_.failing_writes && ring_.items.erase(key_) == 1; }

 private:
  FakeKeyring& ring_;
  std::pair<std::string, std::string> key_;
};

struct Outcome {
  int exit_code;
  Bytes output;
  std::size_t consumed;
};

Outcome run(FakeKeyring& ring, const Bytes& input, FakeParent parent = {}) {
  FakeStreams streams(input);
  FakeKeychain keychain(ring);
  const int code = credential_helper_main(parent, streams, keychain);
  return {code, streams.output, streams.consumed};
}

// Also the answer to loading or deleting an item that does not exist.
const Bytes answer_done{0x00};
const Bytes answer_failed{0x02};

TEST(CredentialHelperFlow, StoresLoadsAndDeletesOneItemPerServiceAndAccount) {
  FakeKeyring ring;
  EXPECT_EQ(run(ring, frame(0, 0, "refresh-token")).output, answer_done);  // absent load is not a failure
  EXPECT_EQ(run(ring, frame(1, 0, "refresh-token", "first")).output, answer_done);
  EXPECT_EQ(run(ring, frame(1, 0, "refresh-token", "second")).output, answer_done);
  EXPECT_EQ(ring.items.size(), 1u);

  const Outcome loaded = run(ring, frame(0, 0, "refresh-token"));
  EXPECT_EQ(loaded.exit_code, 0);
  // The secret follows the status byte with no length field: 0x01 and the six letters of "second",
  // 7 bytes in all.
  Bytes expected{0x01};
  for (const char c : std::string("second")) expected.push_back(static_cast<unsigned char>(c));
  EXPECT_EQ(loaded.output, expected);

  EXPECT_EQ(ring.items.begin()->first,
            std::make_pair(std::string("com.pemblor.desktop.stable-v1.x86_64"), std::string("refresh-token")));
  const Outcome deleted = run(ring, frame(2, 0, "refresh-token"));
  EXPECT_EQ(deleted.output, answer_done);
  EXPECT_TRUE(ring.items.empty());
  // The item is gone, and FakeKeychain::delete_found would report false for it, yet the expected
  // answer is done with exit code 0.
  const Outcome deleted_again = run(ring, frame(2, 0, "refresh-token"));
  EXPECT_EQ(deleted_again.exit_code, 0);
  EXPECT_EQ(deleted_again.output, answer_done);
}

TEST(CredentialHelperFlow, EmptySecretLoadsAsFoundWithNothingAfter) {
  FakeKeyring ring;
  // No data is given, so an empty secret is stored. Its load must answer 0x01 alone, which differs
  // from the 0x00 of an absent item.
  EXPECT_EQ(run(ring, frame(1, 1, "phone-1")).output, answer_done);
  const Outcome loaded = run(ring, frame(0, 1, "phone-1"));
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_EQ(loaded.output, Bytes{0x01});
}

TEST(CredentialHelperFlow, QaAndProductionParentsSeeOnlyTheirOwnItems) {
  FakeKeyring ring;
  FakeParent qa;
  qa.identity = ParentIdentity::qa;
  EXPECT_EQ(run(ring, frame(1, 1, "phone-1", "qa-secret"), qa).output, answer_done);
  EXPECT_EQ(run(ring, frame(0, 1, "phone-1")).output, answer_done);  // production: not found
  // Production is told done because it has no such item; the size check after it shows that the QA
  // item survived.
  EXPECT_EQ(run(ring, frame(2, 1, "phone-1")).output, answer_done);
  EXPECT_EQ(ring.items.size(), 1u);
  EXPECT_EQ(ring.items.begin()->first.first, "com.pemblor.desktop.login-password.stable-v1.x86_64.qa");
  EXPECT_EQ(run(ring, frame(0, 1, "phone-1"), qa).output[0], 0x01);
}

TEST(CredentialHelperFlow, ForeignParentIsRefusedBeforeInputIsRead) {
  FakeKeyring ring;
  FakeParent foreign;
  foreign.identity = std::nullopt;
  FakeParent gone_before_reading;
  // The identity is recognised here, but the very first unchanged() check fails, so this parent
  // too must be turned away with no input consumed.
  gone_before_reading.unchanged_answers = {false};
  for (const auto& parent : {foreign, gone_before_reading}) {
    const Outcome refused = run(ring, frame(1, 0, "refresh-token", "secret"), parent);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.output, answer_failed);
    EXPECT_EQ(refused.consumed, 0u);
  }
  EXPECT_EQ(ring.lookups, 0);
  EXPECT_TRUE(ring.items.empty());
}

TEST(CredentialHelperFlow, StreamsThatAreNotPipesAreRefusedBeforeInputIsRead) {
  FakeKeyring ring;
  FakeParent parent;
  // Built by hand because run() creates its own FakeStreams, and pipes has to be switched off
  // before the helper starts.
  FakeStreams streams(frame(1, 0, "refresh-token", "secret"));
  streams.pipes = false;
  FakeKeychain keychain(ring);
  EXPECT_EQ(credential_helper_main(parent, streams, keychain), 1);
  EXPECT_EQ(streams.output, answer_failed);
  EXPECT_EQ(streams.consumed, 0u);
  EXPECT_EQ(ring.lookups, 0);
  EXPECT_TRUE(ring.items.empty());
}

TEST(CredentialHelperFlow, ParentReplacedWhileReadingGetsTheFailureAndNothingIsStored) {
  FakeKeyring ring;
  FakeParent replaced;
  // The first check lets the frame be read and the second fails. Zero lookups then prove that the
  // second check comes before the keyring is searched.
  replaced.unchanged_answers = {true, false};
  const Outcome refused = run(ring, frame(1, 0, "refresh-token", "secret"), replaced);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.output, answer_failed);
  EXPECT_EQ(ring.lookups, 0);
  EXPECT_TRUE(ring.items.empty());
}

TEST(CredentialHelperFlow, KeyringFailuresAnswerTheFailureStatus) {
  FakeKeyring locked;
  locked.locked = true;
  // Seeded under the exact service name the helper uses, so the item would be found if the lock
  // were ignored.
  locked.items[{"com.pemblor.desktop.stable-v1.x86_64", "refresh-token"}] = bytes("kept");
  for (const auto& request : {frame(0, 0, "refresh-token"), frame(1, 0, "refresh-token", "new"), frame(2, 0, "refresh-token")}) {
    const Outcome failed = run(locked, request);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.output, answer_failed);
  }
  EXPECT_EQ(locked.items.begin()->second, bytes("kept"));
  EXPECT_EQ(locked.lookups, 0);

  FakeKeyring failing;
  failing.failing_writes = true;
  EXPECT_EQ(run(failing, frame(1, 0, "refresh-token", "x")).output, answer_failed);
  // With the ring empty, the store above had to add a new item. Now that one exists, the next
  // store has to replace it, so both ways of writing are seen to fail.
  failing.items[{"com.pemblor.desktop.stable-v1.x86_64", "refresh-token"}] = bytes("kept");
  EXPECT_EQ(run(failing, frame(1, 0, "refresh-token", "x")).output, answer_failed);
  EXPECT_EQ(run(failing, frame(2, 0, "refresh-token")).output, answer_failed);
}

TEST(CredentialHelperFlow, StoredSecretOverOneMebibyteIsNotHandedOut) {
  FakeKeyring ring;
  // 0x100001 is 1,048,577 bytes, one more than the largest secret a store frame may declare, so
  // the item is put into the ring directly.
  ring.items[{"com.pemblor.desktop.stable-v1.x86_64", "account-session"}] = Bytes(0x100001, 'x');
  const Outcome failed = run(ring, frame(0, 0, "account-session"));
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.output, answer_failed);
}

TEST(CredentialHelperFlow, MalformedFramesGetNoAnswerAndStoreNothing) {
  // A valid frame to cut short: 17 bytes end inside the header, 20 inside the account, and
  // dropping the last byte leaves the secret one short.
  const Bytes store = frame(1, 1, "phone-1", "secret");
  // The long account is "phone-" plus 251 digits, 257 bytes against a limit of 256. The explicit
  // length 7 keeps the NUL in the string, which would otherwise end at it.
  const struct {
    const char* what;
    Bytes input;
  } cases[] = {
      {"empty input", {}},
      {"short header", Bytes(store.begin(), store.begin() + 17)},
      {"short account", Bytes(store.begin(), store.begin() + 20)},
      {"short secret", Bytes(store.begin(), store.end() - 1)},
      {"bad magic", frame(1, 1, "phone-1", "x", -1, -1, "PBLCRED0")},
      {"load with data", frame(0, 1, "phone-1", "x")},
      {"delete with data", frame(2, 1, "phone-1", "x")},
      {"account too long", frame(0, 1, "phone-" + std::string(251, '1'))},
      {"secret too long", frame(1, 1, "phone-1", {}, -1, 0x100001)},
      {"account of the wrong kind", frame(1, 0, "phone-1", "x")},
      {"account with NUL", frame(1, 1, std::string("phone-\0", 7), "x")},
      {"account not UTF-8", frame(1, 1, "phone-\xC3", "x")},
      {"phone- alone", frame(1, 1, "phone-", "x")},
  };
  for (const auto& c : cases) {
    FakeKeyring ring;
    const Outcome refused = run(ring, c.input);
    EXPECT_EQ(refused.exit_code, 1) << c.what;
    // Silence sets a malformed frame apart from a refusal or keyring failure, which exits with 1
    // as well but writes 0x02.
    EXPECT_TRUE(refused.output.empty()) << c.what;
    EXPECT_EQ(ring.lookups, 0) << c.what;
    EXPECT_TRUE(ring.items.empty()) << c.what;
  }
}

TEST(CredentialHelperFlow, ReadsNoFurtherThanTheDeclaredLengths) {
  FakeKeyring ring;
  Bytes input = frame(1, 0, "account-session", "abc");
  const std::size_t frame_size = input.size();
  // One byte beyond the frame. It must stay unread, since the helper goes by the declared lengths
  // and does not wait for the end of input.
  input.push_back('!');
  const Outcome stored = run(ring, input);
  EXPECT_EQ(stored.output, answer_done);
  EXPECT_EQ(stored.consumed, frame_size);
  EXPECT_EQ(ring.items.begin()->second, bytes("abc"));
}

}  // namespace
}  // namespace pemblor::credentials
