/*
 * Checks a web address and hands it to the desktop's browser. open_http_url starts nothing until
 * checked_http_url has accepted the address, and passes on the trimmed copy.
 */
#include "secondary_windows/external_url.hpp"

#include <cstring>

#include "lib/control_characters.hpp"
#include "lib/detached_program.hpp"

namespace velmora::secondary_windows {
namespace {

constexpr std::size_t kMaxUrlBytes = 2048;

bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::expected<std::string, std::string> checked_http_url(std::string_view url) {
  while (!url.empty() && is_space(static_cast<unsigned char>(url.front()))) url.remove_prefix(1);
  while (!url.empty() && is_space(static_cast<unsigned char>(url.back()))) url.remove_suffix(1);
  // Measured after trimming: a line break at the end is dropped and accepted, one in the middle is
  // refused.
  if (url.size() > kMaxUrlBytes || lib::has_control_character(url) ||
      !(url.starts_with("https://") || url.starts_with("http://"))) {
    return std::unexpected(std::string(kOnlyWebAddressesText));
  }
  return std::string(url);
}

std::expected<void, std::string> open_http_url(std::string_view url) {
  auto checked = checked_http_url(url);
  if (!checked) return std::unexpected(std::move(checked.error()));
  // The required prefix also keeps the address from being read as a command-line option, as it
  // cannot begin with a dash.
  auto child = lib::spawn_program({"xdg-open", *checked});
  if (!child) return std::unexpected(std::string(kBrowserFailedText) + std::strerror(child.error()));
  lib::reap_detached(*child);
  return {};
}

}  // namespace velmora::secondary_windows
