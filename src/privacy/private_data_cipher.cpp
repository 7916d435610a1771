#include "privacy/private_data_cipher.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "privacy/privacy_messages.hpp"

namespace velmora::privacy {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

std::unexpected<std::string> fail(const char* text) { return std::unexpected(std::string(text)); }

// EVP takes int lengths; feed larger inputs in chunks.
constexpr std::size_t kMaxChunk = INT_MAX / 2;

// The cipher is fetched from the provider once: an implicit fetch on every context costs more than
// sealing a short note. Fetched objects are immutable and safe to share between threads.
const EVP_CIPHER* aes_256_gcm() {
  static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return fetched;
}

// Builds an AES-256-GCM context with a 12-byte nonce and the key and nonce set; null on failure.
Context make_context(const LocalDataKey& key, const std::uint8_t* nonce, bool encrypt) {
  const EVP_CIPHER* cipher = aes_256_gcm();
  if (!cipher) return nullptr;
  Context ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  const int init = encrypt ? EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr)
                           : EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr);
  if (init != 1) return nullptr;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1) return nullptr;
  const int keyed = encrypt ? EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes().data(), nonce)
                            : EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes().data(), nonce);
  if (keyed != 1) return nullptr;
  return ctx;
}

// Runs `update` over `in` into `out` (same length: GCM is a stream mode); false on failure.
template <typename Update>
bool run_updates(EVP_CIPHER_CTX* ctx, Update update, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < size) {
    const int chunk = static_cast<int>(std::min(size - done, kMaxChunk));
    int written = 0;
    if (update(ctx, out + done, &written, in + done, chunk) != 1 || written != chunk) return false;
    done += static_cast<std::size_t>(chunk);
  }
  return true;
}

bool add_associated_data(EVP_CIPHER_CTX* ctx, std::string_view ad, bool encrypt) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(ad.data());
  std::size_t done = 0;
  while (done < ad.size()) {
    const int chunk = static_cast<int>(std::min(ad.size() - done, kMaxChunk));
    int written = 0;
    const int ok = encrypt ? EVP_EncryptUpdate(ctx, nullptr, &written, bytes + done, chunk)
                           : EVP_DecryptUpdate(ctx, nullptr, &written, bytes + done, chunk);
    if (ok != 1) return false;
    done += static_cast<std::size_t>(chunk);
  }
  return true;
}

}  // namespace

std::expected<Bytes, std::string> seal_with_key(const LocalDataKey& key, std::span<const std::uint8_t> data,
                                                std::string_view associated_data,
                                                std::span<const std::uint8_t> prefix) {
  Bytes out(prefix.size() + kNonceSize + data.size() + kTagSize);
  std::copy(prefix.begin(), prefix.end(), out.begin());
  std::uint8_t* nonce = out.data() + prefix.size();
  std::uint8_t* body = nonce + kNonceSize;
  std::uint8_t* tag = body + data.size();

  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return fail(messages::kRandomUnavailable);
  Context ctx = make_context(key, nonce, /*encrypt=*/true);
  if (!ctx) return fail(messages::kCipherUnavailable);

  int final_written = 0;
  if (!add_associated_data(ctx.get(), associated_data, true) ||
      !run_updates(ctx.get(), EVP_EncryptUpdate, data.data(), data.size(), body) ||
      EVP_EncryptFinal_ex(ctx.get(), tag, &final_written) != 1 || final_written != 0 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
    // Whatever reached the buffer must not be mistaken for a sealed value or leak plaintext.
    OPENSSL_cleanse(out.data(), out.size());
    return fail(messages::kEncryptFailed);
  }
  return out;
}

std::expected<Bytes, std::string> open_with_key(const LocalDataKey& key, std::span<const std::uint8_t> sealed,
                                                std::string_view associated_data) {
  if (sealed.size() < kMinSealedSize) return fail(messages::kSealedDataInvalid);
  const std::uint8_t* nonce = sealed.data();
  const std::uint8_t* body = nonce + kNonceSize;
  const std::size_t body_size = sealed.size() - kMinSealedSize;
  // The tag is copied out: OpenSSL's set-tag control takes a non-const pointer.
  std::uint8_t tag[kTagSize];
  std::copy_n(body + body_size, kTagSize, tag);

  Context ctx = make_context(key, nonce, /*encrypt=*/false);
  if (!ctx || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) != 1) {
    return fail(messages::kCipherUnavailable);
  }

  Bytes plain(body_size);
  int final_written = 0;
  if (!add_associated_data(ctx.get(), associated_data, false) ||
      !run_updates(ctx.get(), EVP_DecryptUpdate, body, body_size, plain.data()) ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + body_size, &final_written) != 1) {
    // Unauthenticated plaintext is never handed out, and not left in freed memory either.
    OPENSSL_cleanse(plain.data(), plain.size());
    return fail(messages::kAuthenticationFailed);
  }
  return plain;
}

std::expected<Bytes, std::string> private_data_cipher(platform::Keychain& keychain, std::span<const std::uint8_t> data,
                                                      std::string_view associated_data, CipherMode mode) {
  auto key = obtain_local_data_key(keychain, mode == CipherMode::Seal ? KeyUse::Seal : KeyUse::Open);
  if (!key) return std::unexpected(std::move(key.error()));
  // The key lock is released here; the cipher step needs no lock.
  if (mode == CipherMode::Seal) return seal_with_key(*key, data, associated_data);
  return open_with_key(*key, data, associated_data);
}

}  // namespace velmora::privacy
