// The short codes that name a failed service request, and how a transport failure maps to one.
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string_view>

#include "service_client/http_client.hpp"

namespace velmora::service_client {

enum class NetworkErrorCode {
  invalid_request,
  client_error,
  timeout,
  tls_error,
  dns_error,
  proxy_error,
  connect_error,
  response_read_error,
  network_error,
  response_too_large,
  invalid_response,
};

// "INVALID_REQUEST", "CLIENT_ERROR", "TIMEOUT", "TLS_ERROR", "DNS_ERROR", "PROXY_ERROR",
// "CONNECT_ERROR", "RESPONSE_READ_ERROR", "NETWORK_ERROR", "RESPONSE_TOO_LARGE", "INVALID_RESPONSE".
std::string_view network_error_code_text(NetworkErrorCode code);

// First match wins: a time-out; the lower-cased text of the error and its causes containing
// "certificate" or "tls"; "dns", "resolve" or "lookup"; "proxy" or "tunnel"; a failure while
// connecting; a failure while reading the body; anything else. A body over the cap is not a
// classification: callers name it RESPONSE_TOO_LARGE themselves.
NetworkErrorCode classify_network_error(const TransportError& error);

// The operating-system error number found in the error's causes, if any.
std::optional<int> network_error_os_code(const TransportError& error);

}  // namespace velmora::service_client
