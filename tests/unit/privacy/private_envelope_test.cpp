/*
 * Seals and opens private texts and images against in-memory keychains, checking round trips, the
 * byte layout, the error text of each failure and what the keychain holds afterwards. A text
 * becomes a prefixed Base64 envelope and an image a binary marker with sealed bytes behind it;
 * tests also call private_data_cipher directly to craft contents or judge the cipher alone. Key
 * handling is watched from two sides, the stored item and the count of stores. A missing key is
 * reported before the data is judged, so a test about bad data first seals something to get a key
 * in place.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/base64.hpp"
#include "privacy/private_data_cipher.hpp"
#include "privacy/private_envelope.hpp"
#include "tests/unit/privacy/memory_keychain.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::privacy {
namespace {

using testing::MemoryKeychain;
using Bytes = std::vector<std::uint8_t>;

// Compared whole with the returned errors, so a change of wording in the implementation has to be
// made here too.
constexpr char kAuthFailed[] = "隐私数据校验失败，原内容不会被覆盖";
constexpr char kMissingKey[] = "未找到隐私密钥，请使用原 macOS 用户和钥匙串打开；原内容不会被覆盖";
constexpr char kDamagedKey[] = "隐私密钥损坏，原内容不会被覆盖";

Bytes bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Looks at the item without going through the cipher, so asking for it cannot create a key;
// nullopt means that none is stored.
std::optional<std::string> stored_key(MemoryKeychain& keychain) {
  return keychain.item("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4");
}

// Plants the text unchecked, so damaged items can be set up as well as good ones. It does not
// count in stores(), which is why tests can still expect 0 afterwards.
void put_key_text(MemoryKeychain& keychain, std::string_view text) {
  keychain.put("com.pemblor.desktop.privacy", "mrqwv-kloj-bkm-e4", text);
}

// The sealed bytes inside an envelope.
Bytes sealed_part(const std::string& envelope) {
  // The prefix is cut off by length and the decoded result is dereferenced untested, so pass only
  // an envelope that a successful seal returned.
  return *lib::base64_decode(std::string_view(envelope).substr(std::string_view("pemblor-private-v1:").size()));
}

// Wraps altered bytes in a well-formed envelope, so that a failure comes from the sealed content
// and not from the text around it.
std::string envelope_of(const Bytes& sealed) { return "pemblor-private-v1:" + lib::base64_encode(sealed); }

TEST(PrivateText, FirstSealCreatesTheKeyAndLaterSealsReuseIt) {
  MemoryKeychain keychain;
  auto first = seal_private_text(keychain, "今天的便签", "note-1");
  ASSERT_OK(first);

  auto key_text = stored_key(keychain);
  ASSERT_TRUE(key_text);
  // 32 bytes make 44 Base64 characters: ten groups of 3 bytes give 40, and the remaining 2 bytes
  // give 4 more including one padding sign.
  EXPECT_EQ(key_text->size(), 44u);
  auto key = lib::base64_decode(*key_text);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 32u);

  auto second = seal_private_text(keychain, "今天的便签", "note-1");
  ASSERT_OK(second);
  EXPECT_EQ(keychain.stores(), 1);
  EXPECT_EQ(stored_key(keychain), key_text);
  EXPECT_NE(*first, *second);  // a fresh nonce each time

  // An expected compares equal to a plain value only when it holds that value, so a failed open
  // fails this check too.
  EXPECT_EQ(open_private_text(keychain, *first, "note-1"), "今天的便签");
  EXPECT_EQ(open_private_text(keychain, *second, "note-1"), "今天的便签");
}

TEST(PrivateText, EnvelopeIsPrefixBase64OfNonceCiphertextTag) {
  MemoryKeychain keychain;
  for (std::string_view text : {std::string_view(""), std::string_view("a"), std::string_view("隐私内容 with ascii")}) {
    auto envelope = seal_private_text(keychain, text, "privacy-password-verifier");
    ASSERT_OK(envelope);
    ASSERT_TRUE(envelope->starts_with("pemblor-private-v1:"));
    // Sizes count UTF-8 bytes, not characters: the last text has 4 * 3 + 11 = 23 bytes and seals
    // to 12 + 23 + 16 = 51. The empty text still gives 28, the nonce and tag alone.
    EXPECT_EQ(sealed_part(*envelope).size(), 12 + text.size() + 16);
    EXPECT_EQ(open_private_text(keychain, *envelope, "privacy-password-verifier"), text);
  }
}

TEST(PrivateText, PlainTextPassesThroughUnchanged) {
  MemoryKeychain keychain;  // no key: a plain text needs none
  // The last two differ from the real prefix in one character each, the version digit and a
  // capital letter, so the prefix match has to be exact and case-sensitive.
  for (std::string_view text : {"", "普通便签", "pemblor-private-v2:abc", "Pemblor-private-v1:abc"}) {
    EXPECT_EQ(open_private_text(keychain, text, "note-1"), text);
  }
  EXPECT_EQ(keychain.stores(), 0);
}

TEST(PrivateText, BindsTheEnvelopeToItsAssociatedDataAndKey) {
  MemoryKeychain keychain;
  auto envelope = seal_private_text(keychain, "内容", "note-1");
  ASSERT_OK(envelope);
  // The keychain is the one that sealed the envelope, so the associated data is all that differs.
  // A single trailing space must already be enough.
  for (std::string_view other : {"note-2", "", "note-1 ", "migration-local-journal"}) {
    auto opened = open_private_text(keychain, *envelope, other);
    ASSERT_FALSE(opened) << other;
    EXPECT_EQ(opened.error(), kAuthFailed);
  }

  MemoryKeychain other_machine;
  // Without a key of its own, this keychain would stop at kMissingKey and the tag would not be
  // tested.
  ASSERT_OK(seal_private_text(other_machine, "x", "note-1"));  // gives it a key of its own
  auto opened = open_private_text(other_machine, *envelope, "note-1");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), kAuthFailed);
}

TEST(PrivateText, AnyAlteredByteFailsAuthentication) {
  MemoryKeychain keychain;
  auto envelope = seal_private_text(keychain, "一段较长的便签内容", "note-1");
  ASSERT_OK(envelope);
  const Bytes sealed = sealed_part(*envelope);
  // The offsets are the edges of the three sections: 0 and 11 for the nonce, 12 and size - 17 for
  // the ciphertext, size - 16 and size - 1 for the tag.
  for (std::size_t at : {std::size_t{0}, std::size_t{11}, std::size_t{12}, sealed.size() - 17, sealed.size() - 16,
                         sealed.size() - 1}) {
    Bytes altered = sealed;
    altered[at] ^= 0x01;
    auto opened = open_private_text(keychain, envelope_of(altered), "note-1");
    ASSERT_FALSE(opened) << at;
    EXPECT_EQ(opened.error(), kAuthFailed) << at;
  }
  // A whole byte dropped from the end moves the tag: still an authentication failure.
  Bytes shorter(sealed.begin(), sealed.end() - 1);
  // The 27-byte text seals to 55 bytes, so 54 still passes the 28-byte minimum and the tag
  // decides.
  EXPECT_EQ(open_private_text(keychain, envelope_of(shorter), "note-1").error(), kAuthFailed);
}

TEST(PrivateText, MalformedEnvelopesStopReading) {
  MemoryKeychain keychain;
  auto envelope = seal_private_text(keychain, "内容", "note-1");
  ASSERT_OK(envelope);
  const std::string& e = *envelope;
  // Each variant keeps the prefix; without it the text would pass through as plain. The prefix has
  // 19 characters, so position 25 puts the space inside the Base64 part.
  for (const std::string& bad : {e.substr(0, e.size() - 1),   // cut
                                 e + "\n",                     // trailing newline
                                 e.substr(0, 25) + " " + e.substr(25),
                                 e.substr(0, e.size() - 4) + "!!!!",
                                 std::string("pemblor-private-v1:") + "%%%%"}) {
    auto opened = open_private_text(keychain, bad, "note-1");
    ASSERT_FALSE(opened) << bad;
    EXPECT_EQ(opened.error(), "隐私数据格式异常，已停止读取") << bad;
  }
  // Valid Base64 but shorter than nonce and tag together.
  for (std::size_t size : {0u, 1u, 27u}) {
    // 27 is one short of 12 + 16 = 28. With size 0 the envelope is the prefix alone, which counts
    // as valid Base64 of no bytes and so fails on length, not on format.
    auto opened = open_private_text(keychain, envelope_of(Bytes(size, 0x5A)), "note-1");
    ASSERT_FALSE(opened) << size;
    EXPECT_EQ(opened.error(), "隐私保护数据格式无效") << size;
  }
  // Exactly 28 bytes has the right shape and fails only on the tag.
  EXPECT_EQ(open_private_text(keychain, envelope_of(Bytes(28, 0x5A)), "note-1").error(), kAuthFailed);
}

TEST(PrivateText, PlaintextThatIsNotUtf8IsRefused) {
  MemoryKeychain keychain;
  // In order: a byte that UTF-8 does not use, a two-byte sequence cut short, an overlong form, a
  // surrogate, and a code point above U+10FFFF.
  for (const Bytes& raw : {Bytes{0xFF}, Bytes{'a', 0xC3}, Bytes{0xC0, 0xAF}, Bytes{0xED, 0xA0, 0x80},
                           Bytes{0xF4, 0x90, 0x80, 0x80}}) {
    // The cipher works on bytes and seals these as they are. That puts invalid text behind a valid
    // tag, so the open gets past authentication and fails on the encoding.
    auto sealed = private_data_cipher(keychain, raw, "note-1", CipherMode::Seal);
    ASSERT_OK(sealed);
    auto opened = open_private_text(keychain, envelope_of(*sealed), "note-1");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "隐私数据格式异常");
  }
  auto sealed = private_data_cipher(keychain, bytes_of("\xF0\x9F\x98\x80 ok"), "note-1", CipherMode::Seal);
  ASSERT_OK(sealed);
  EXPECT_EQ(open_private_text(keychain, envelope_of(*sealed), "note-1"), "\xF0\x9F\x98\x80 ok");
}

TEST(LocalDataKey, OpenWithoutAKeyFailsAndCreatesNone) {
  MemoryKeychain keychain;
  // A second keychain supplies genuine sealed data while the first stays empty.
  MemoryKeychain sealer;
  auto envelope = seal_private_text(sealer, "内容", "note-1");
  ASSERT_OK(envelope);
  const Bytes image_blob = *seal_private_image(sealer, bytes_of("PNGDATA"), "img-1");

  EXPECT_EQ(open_private_text(keychain, *envelope, "note-1").error(), kMissingKey);
  EXPECT_EQ(open_private_image(keychain, image_blob, "img-1").error(), kMissingKey);
  // The key is looked for before the data is judged.
  EXPECT_EQ(private_data_cipher(keychain, Bytes(3), "note-1", CipherMode::Open).error(), kMissingKey);
  EXPECT_EQ(keychain.stores(), 0);
  EXPECT_FALSE(stored_key(keychain));
}

TEST(LocalDataKey, KeychainFailuresAreReturnedAsTheyAreAndCreateNoKey) {
  MemoryKeychain keychain;
  // A keychain that cannot be read must not be taken for an empty one: a new key stored then could
  // replace the one that existing data needs.
  keychain.load_error = "无法访问系统安全凭据存储";
  for (CipherMode mode : {CipherMode::Seal, CipherMode::Open}) {
    auto result = private_data_cipher(keychain, Bytes(40), "note-1", mode);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "无法访问系统安全凭据存储");
  }
  EXPECT_EQ(seal_private_text(keychain, "内容", "note-1").error(), "无法访问系统安全凭据存储");
  EXPECT_EQ(keychain.stores(), 0);

  // Storing the new key fails: nothing is sealed, and no key exists afterwards.
  keychain.load_error.clear();
  // Loading works again and finds nothing, so the seal gets as far as storing its new key. Handing
  // out an envelope after a failed store would leave data that no kept key can open.
  keychain.store_error = "无法写入系统安全凭据存储";
  EXPECT_EQ(seal_private_text(keychain, "内容", "note-1").error(), "无法写入系统安全凭据存储");
  EXPECT_EQ(seal_private_image(keychain, bytes_of("PNG"), "img-1").error(), "无法写入系统安全凭据存储");
  EXPECT_FALSE(stored_key(keychain));
}

TEST(LocalDataKey, DamagedItemFailsSealAndOpenAndIsNeverReplaced) {
  // 31, 32 and 33 bytes all encode to 44 characters, so the length of the text cannot tell them
  // apart; the decoded size has to be checked.
  const std::string key31 = lib::base64_encode(Bytes(31, 7));
  const std::string key33 = lib::base64_encode(Bytes(33, 7));
  const std::string key32 = lib::base64_encode(Bytes(32, 7));
  for (const std::string& item : {key31, key33, std::string("not base64 at all"), key32 + "\n",
                                  key32.substr(0, 43), std::string("")}) {
    MemoryKeychain keychain;
    put_key_text(keychain, item);
    EXPECT_EQ(seal_private_text(keychain, "内容", "note-1").error(), kDamagedKey) << item;
    EXPECT_EQ(private_data_cipher(keychain, Bytes(40), "note-1", CipherMode::Open).error(), kDamagedKey) << item;
    EXPECT_EQ(keychain.stores(), 0);
    // Overwriting the item would make everything sealed under the earlier key unreadable for good,
    // so even a damaged one stays as found.
    EXPECT_EQ(stored_key(keychain), item);
  }
}

TEST(LocalDataKey, AKeyPutThereEarlierIsUsedAsItIs) {
  MemoryKeychain keychain;
  put_key_text(keychain, lib::base64_encode(Bytes(32, 0x42)));
  auto envelope = seal_private_text(keychain, "内容", "note-1");
  ASSERT_OK(envelope);
  EXPECT_EQ(keychain.stores(), 0);

  // Another keychain holding the same key opens it: the item is the whole key.
  MemoryKeychain copy;
  put_key_text(copy, lib::base64_encode(Bytes(32, 0x42)));
  EXPECT_EQ(open_private_text(copy, *envelope, "note-1"), "内容");
}

TEST(LocalDataKey, ConcurrentFirstSealsCreateOneKey) {
  MemoryKeychain keychain;
  // The delay stretches the time between finding no key and storing one. If first seals were not
  // serialised, several threads would store a key and the count below would exceed 1.
  keychain.load_delay = std::chrono::milliseconds(5);
  constexpr int kThreads = 8;
  // Sized before the threads start, so each writes its own element with no lock and no
  // reallocation.
  std::vector<std::expected<std::string, std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is copied because the loop goes on changing it; the references stay valid since all
    // threads are joined below.
    threads.emplace_back([&, i] { results[i] = seal_private_text(keychain, "内容 " + std::to_string(i), "note-1"); });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(keychain.stores(), 1);
  keychain.load_delay = std::chrono::milliseconds(0);
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_OK(results[i]);
    // A text sealed under a key other than the stored one would fail authentication here, which
    // the count of stores alone would not show.
    EXPECT_EQ(open_private_text(keychain, *results[i], "note-1"), "内容 " + std::to_string(i));
  }
}

TEST(PrivateImage, SealedBlobIsMarkerThenSealedBytes) {
  MemoryKeychain keychain;
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
  auto blob = seal_private_image(keychain, png, "a1b2");
  ASSERT_OK(blob);
  // For these 11 bytes of image that is 20 + 12 + 11 + 16 = 59.
  ASSERT_EQ(blob->size(), 20 + 12 + png.size() + 16);
  // The marker is 19 characters and a zero byte. The explicit length keeps that byte, where a
  // string built from the literal alone would end before it.
  EXPECT_EQ(std::string(blob->begin(), blob->begin() + 20), std::string("PBL-PRIVATE-IMAGE-1\0", 20));
  EXPECT_TRUE(is_private_image(*blob));

  EXPECT_EQ(open_private_image(keychain, *blob, "a1b2"), png);
  // The part after the marker is an ordinary sealed value.
  const Bytes sealed(blob->begin() + 20, blob->end());
  EXPECT_EQ(private_data_cipher(keychain, sealed, "a1b2", CipherMode::Open), png);

  EXPECT_EQ(open_private_image(keychain, *blob, "c3d4").error(), kAuthFailed);
  Bytes altered = *blob;
  altered.back() ^= 0x80;
  EXPECT_EQ(open_private_image(keychain, altered, "a1b2").error(), kAuthFailed);
  // Marker with too little behind it.
  const Bytes stub(blob->begin(), blob->begin() + 20 + 27);
  EXPECT_EQ(open_private_image(keychain, stub, "a1b2").error(), "隐私保护数据格式无效");
}

TEST(PrivateImage, PlainAndAlreadySealedBytesAreLeftAlone) {
  MemoryKeychain keychain;
  // Plain bytes, including ones that start like the marker but fall short of it.
  for (const Bytes& plain : {Bytes{}, bytes_of("\xFF\xD8\xFFjpeg"), bytes_of("PBL-PRIVATE-IMAGE-1"),
                             bytes_of(std::string_view("PBL-PRIVATE-IMAGE-2\0xxxx", 24))}) {
    // Of the near misses, one has the 19 characters without the closing zero byte and the other a
    // different digit.
    EXPECT_FALSE(is_private_image(plain));
    EXPECT_EQ(open_private_image(keychain, plain, "a1b2"), plain);
  }
  EXPECT_EQ(keychain.stores(), 0);

  auto blob = seal_private_image(keychain, bytes_of("RIFF....WEBP"), "a1b2");
  ASSERT_OK(blob);
  // A second sealing would show up as 20 + 12 + 16 = 48 extra bytes.
  EXPECT_EQ(seal_private_image(keychain, *blob, "a1b2"), *blob);  // never sealed twice
}

}  // namespace
}  // namespace velmora::privacy
