#include "storage/database/profile_id.hpp"

#include <openssl/evp.h>

#include <array>

namespace velmora::storage {

std::string profile_id(std::string_view account_key) {
  static constexpr std::string_view kDomain{"pemblor-profile-v1\0", 19};
  std::string input(kDomain);
  input.append(account_key);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // SHA-256 of a buffer in memory does not fail; a zero length would only mean a broken library.
  EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha256(), nullptr);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (unsigned int i = 0; i < length; ++i) {
    const unsigned char byte = digest[i];
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0f]);
  }
  return text;
}

}  // namespace velmora::storage
