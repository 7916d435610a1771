// The one source of the service's settings: its API host, web host and bare domain (each a host name
// or IP literal with an optional ":port") and the CA bundle that verifies it (empty: the system's
// trust store). The request engine, the curl road, the content security policy and the web view's
// own trust all read them here.
//
// Release builds use the values fixed at build time. Development builds let the environment
// override each of them: VELMORA_SERVICE_API_HOST, VELMORA_SERVICE_WEB_HOST, VELMORA_SERVICE_DOMAIN,
// VELMORA_SERVICE_CA_BUNDLE (a host that is not a valid host is ignored).
//
// Pure functions, except `service_settings`, which reads the environment once (thread-safe).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::service_client {

struct ServiceSettings {
  std::string api_host;
  std::string web_host;
  std::string domain;
  std::string ca_bundle;

  bool operator==(const ServiceSettings&) const = default;
};

inline constexpr std::string_view kApiHostVariable = "VELMORA_SERVICE_API_HOST";
inline constexpr std::string_view kWebHostVariable = "VELMORA_SERVICE_WEB_HOST";
inline constexpr std::string_view kDomainVariable = "VELMORA_SERVICE_DOMAIN";
inline constexpr std::string_view kCaBundleVariable = "VELMORA_SERVICE_CA_BUNDLE";

// The values fixed at build time.
ServiceSettings built_in_service_settings();

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// `base` with each variable of the environment that is set applied over it. Hosts must pass
// `is_valid_service_host`; the CA bundle may be any text (empty: the system's trust store).
ServiceSettings settings_with_environment(ServiceSettings base, const EnvironmentLookup& environment);

// The settings of this process: the built-in ones, overridden by the environment in development
// builds (read once, at the first call).
const ServiceSettings& service_settings();

// A DNS name (letters, digits, "-" and "." in labels), an IPv4 address or a bracketed IPv6 literal,
// optionally followed by ":" and a port of 1 to 65535.
bool is_valid_service_host(std::string_view host);

// "https://" + the API host; request URLs are this followed directly by the path.
std::string service_base_url(const ServiceSettings& settings);
std::string service_base_url();

}  // namespace velmora::service_client
