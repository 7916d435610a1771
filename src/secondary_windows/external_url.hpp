// Opening a web address in the desktop's browser ("xdg-open" with the address as its only
// argument; never a shell). Any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::secondary_windows {

inline constexpr char kOnlyWebAddressesText[] = "仅允许打开 HTTP 或 HTTPS 网页";
inline constexpr char kBrowserFailedText[] = "无法打开系统浏览器：";

// The address trimmed of white space at both ends, when it may be opened: at most 2,048 bytes, no
// control character (U+0000–U+001F, U+007F–U+009F), beginning with "https://" or "http://" (case
// matters); else kOnlyWebAddressesText.
std::expected<std::string, std::string> checked_http_url(std::string_view url);

// Checks the address and starts the browser without waiting for it; a start that fails gives
// kBrowserFailedText followed by the system's reason.
std::expected<void, std::string> open_http_url(std::string_view url);

}  // namespace velmora::secondary_windows
