#include "secondary_windows/external_url.hpp"

#include <cstring>

#include "lib/detached_program.hpp"

namespace velmora::secondary_windows {
namespace {

constexpr std::size_t kMaxUrlBytes = 2048;

bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// U+0000–U+001F and U+007F as bytes, U+0080–U+009F as their two-byte UTF-8 forms (C2 80–C2 9F).
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

std::expected<std::string, std::string> checked_http_url(std::string_view url) {
  while (!url.empty() && is_space(static_cast<unsigned char>(url.front()))) url.remove_prefix(1);
  while (!url.empty() && is_space(static_cast<unsigned char>(url.back()))) url.remove_suffix(1);
  if (url.size() > kMaxUrlBytes || has_control_character(url) ||
      !(url.starts_with("https://") || url.starts_with("http://"))) {
    return std::unexpected(std::string(kOnlyWebAddressesText));
  }
  return std::string(url);
}

std::expected<void, std::string> open_http_url(std::string_view url) {
  auto checked = checked_http_url(url);
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto child = lib::spawn_program({"xdg-open", *checked});
  if (!child) return std::unexpected(std::string(kBrowserFailedText) + std::strerror(child.error()));
  lib::reap_detached(*child);
  return {};
}

}  // namespace velmora::secondary_windows
