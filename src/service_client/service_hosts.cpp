/*
 * Decides whether a URL lies on one of the configured hosts, and from that whether a redirect is
 * followed. The URL and the settings' hosts pass through the same libcurl parser and come out as a
 * lower-cased host and a port, so both sides are compared in one form. Whatever cannot be parsed
 * matches nothing.
 */
#include "service_client/service_hosts.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include <curl/curl.h>

namespace velmora::service_client {
namespace {

struct Authority {
  std::string host;  // lower-case; IPv6 literals keep their brackets
  std::string port;
};

struct UrlHandle {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Copies the part and frees libcurl's buffer. An absent part and a failed query both give nullopt.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// The host and port of an https URL without credentials; nothing for anything else.
std::optional<Authority> https_authority(std::string_view text) {
  std::unique_ptr<CURLU, UrlHandle> url(curl_url());
  // Without flags libcurl guesses no scheme, so a bare "host/path" is refused here.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return std::nullopt;
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (!scheme || *scheme != "https") return std::nullopt;
  if (url_part(url.get(), CURLUPART_USER) || url_part(url.get(), CURLUPART_PASSWORD)) return std::nullopt;
  auto host = url_part(url.get(), CURLUPART_HOST);
  auto port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!host || !port || host->empty()) return std::nullopt;
  std::ranges::transform(*host, host->begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return Authority{std::move(*host), std::move(*port)};
}

bool same_authority(const Authority& a, const std::optional<Authority>& b) {
  return b && a.host == b->host && a.port == b->port;
}

}  // namespace

bool is_service_host_url(std::string_view url, const ServiceSettings& settings) {
  const auto target = https_authority(url);
  if (!target) return false;
  for (const auto* host : {&settings.api_host, &settings.web_host, &settings.domain}) {
    if (!host->empty() && same_authority(*target, https_authority("https://" + *host + "/"))) return true;
  }
  return false;
}

bool is_service_host_url(std::string_view url) { return is_service_host_url(url, service_settings()); }

std::expected<RedirectDecision, std::string> follow_service_redirect(const RedirectAttempt& attempt,
                                                                     const ServiceSettings& settings) {
  // The count is tested before the target: with 4 followed a fifth redirect may go ahead, with 5
  // even a service host gives the error.
  if (attempt.followed >= kMaxRedirects) return std::unexpected(std::string(kTooManyRedirectsText));
  return is_service_host_url(attempt.target, settings) ? RedirectDecision::follow : RedirectDecision::stop;
}

std::expected<RedirectDecision, std::string> follow_service_redirect(const RedirectAttempt& attempt) {
  return follow_service_redirect(attempt, service_settings());
}

}  // namespace velmora::service_client
