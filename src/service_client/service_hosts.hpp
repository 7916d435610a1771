// The service's own hosts: the API host, the web host and the bare domain of the settings. Only URLs
// on them are trusted, and redirects are followed only towards them.
//
// Pure functions (the overloads without settings read the process's settings); any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "service_client/service_settings.hpp"

namespace velmora::service_client {

// The scheme is "https", the URL carries no user name and no password, and its host (with its port,
// 443 when none is written) is exactly one of the three service hosts. Host names compare without
// regard to ASCII case.
bool is_service_host_url(std::string_view url, const ServiceSettings& settings);
bool is_service_host_url(std::string_view url);

inline constexpr std::size_t kMaxRedirects = 5;
inline constexpr std::string_view kTooManyRedirectsText = "too many redirects";

struct RedirectAttempt {
  std::string_view target;  // the absolute URL the answer points to
  std::size_t followed = 0;  // redirects already followed for this request
};

enum class RedirectDecision { follow, stop };

// Fewer than 5 followed: follow a target on a service host, else stop (the redirect answer itself
// becomes the response); at 5: the error "too many redirects".
std::expected<RedirectDecision, std::string> follow_service_redirect(const RedirectAttempt& attempt,
                                                                     const ServiceSettings& settings);
std::expected<RedirectDecision, std::string> follow_service_redirect(const RedirectAttempt& attempt);

}  // namespace velmora::service_client
