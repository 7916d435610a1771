/*
 * Builds the settings from the build's constants and, in development builds, lays environment
 * values over them. Each host override is checked for its form first, and one that fails leaves
 * the earlier value in place. The result is computed once per process and shared by reference, so
 * later changes of the environment have no effect.
 */
#include "service_client/service_settings.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "lib/build_settings.hpp"

namespace velmora::service_client {
namespace {

// At most five digits keep the number within `unsigned`. The parse must also end at the last
// character: "443x" stops at "x" and fails, as do "0" and "65536" on the range.
bool valid_port(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  unsigned port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return error == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535;
}

bool valid_dns_name(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  // Length of the current label, from 0 after each dot. A dot at length 0 is refused, which covers
  // a leading dot and "a..b"; the final test refuses a trailing dot.
  std::size_t label = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '.') {
      // The length test must come first: it stops a dot at index 0 before `name[i - 1]` is read.
      if (label == 0 || name[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (c == '-' && label == 0) return false;
    if (++label > 63) return false;
  }
  return label > 0 && name.back() != '-';
}

bool valid_ipv6_literal(std::string_view inner) {
  if (inner.size() < 2) return false;
  for (const char c : inner) {
    if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
  }
  return inner.find(':') != std::string_view::npos;
}

}  // namespace

ServiceSettings built_in_service_settings() {
  return {std::string(build::kServiceApiHost), std::string(build::kServiceWebHost),
          std::string(build::kServiceDomain), std::string(build::kServiceCaBundle)};
}

bool is_valid_service_host(std::string_view host) {
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    // For "[::1]:8443" the bracket closes at index 4, the inner text is "::1" and the rest is
    // ":8443".
    if (close == std::string_view::npos || !valid_ipv6_literal(host.substr(1, close - 1))) return false;
    const auto rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && valid_port(rest.substr(1)));
  }
  // The first colon splits name and port, so an IPv6 address without brackets fails: "::1" leaves
  // an empty name.
  const auto colon = host.find(':');
  if (colon == std::string_view::npos) return valid_dns_name(host);
  return valid_dns_name(host.substr(0, colon)) && valid_port(host.substr(colon + 1));
}

ServiceSettings settings_with_environment(ServiceSettings base, const EnvironmentLookup& environment) {
  const auto host = [&](std::string_view name, std::string& target) {
    // An empty value is no valid host either, so a host variable set to nothing keeps the base
    // value.
    if (auto value = environment(name); value && is_valid_service_host(*value)) target = std::move(*value);
  };
  host(kApiHostVariable, base.api_host);
  host(kWebHostVariable, base.web_host);
  host(kDomainVariable, base.domain);
  // No check here: a variable set to nothing does replace the bundle, unlike a host.
  if (auto bundle = environment(kCaBundleVariable)) base.ca_bundle = std::move(*bundle);
  return base;
}

const ServiceSettings& service_settings() {
  // The static's initializer runs once even when several threads make the first call; the others
  // wait for it.
  static const ServiceSettings settings = [] {
    if (!build::kDevelopmentBuild) return built_in_service_settings();
    return settings_with_environment(built_in_service_settings(), [](std::string_view name) {
      const char* value = std::getenv(std::string(name).c_str());
      return value ? std::optional<std::string>(value) : std::nullopt;
    });
  }();
  return settings;
}

std::string service_base_url(const ServiceSettings& settings) { return "https://" + settings.api_host; }

std::string service_base_url() { return service_base_url(service_settings()); }

}  // namespace velmora::service_client
