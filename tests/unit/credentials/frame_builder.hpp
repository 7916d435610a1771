// Builds request frames for the helper's tests, including deliberately wrong ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pemblor::credentials::testing {

inline void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A frame whose declared lengths follow the account and secret given, unless overridden.
inline std::vector<unsigned char> frame(int op, int kind, std::string_view account, std::string_view secret = {},
                                        std::int64_t account_length = -1, std::int64_t data_length = -1,
                                        std::string_view magic = "PBLCRED1") {
  std::vector<unsigned char> out(magic.begin(), magic.end());
  out.push_back(static_cast<unsigned char>(op));
  out.push_back(static_cast<unsigned char>(kind));
  put_u32(out, static_cast<std::uint32_t>(account_length < 0 ? account.size() : account_length));
  put_u32(out, static_cast<std::uint32_t>(data_length < 0 ? secret.size() : data_length));
  out.insert(out.end(), account.begin(), account.end());
  out.insert(out.end(), secret.begin(), secret.end());
  return out;
}

inline std::vector<unsigned char> bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace pemblor::credentials::testing
