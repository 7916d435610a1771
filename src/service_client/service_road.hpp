// The road of a service request: the base URL its paths are appended to and how its two clients are
// built (through the environment's proxies, and with no proxy), each with the time-outs the request
// needs. The engines take one so tests and benchmarks can point them elsewhere.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "service_client/http_client.hpp"

namespace velmora::service_client {

using ClientFactory = std::function<std::expected<HttpClient, std::string>(ClientTimeouts)>;

struct ServiceRoad {
  std::string base_url;  // "https://" + host; request URLs are this followed directly by the path
  ClientFactory system_proxy_client;
  ClientFactory direct_client;
};

// The process's service settings: its base URL and the clients of `build_system_proxy_client` and
// `build_direct_client`.
inline ServiceRoad default_service_road() {
  return {service_base_url(), [](ClientTimeouts t) { return build_system_proxy_client(t); },
          [](ClientTimeouts t) { return build_direct_client(t); }};
}

}  // namespace velmora::service_client
