/*
 * Names a failed exchange by one short code and gives each code its fixed text. The classifier
 * joins the failure's messages into one lower-cased string and looks for telling words in it; the
 * stage decides only when no word matches.
 */
#include "service_client/network_error.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace velmora::service_client {

std::string_view network_error_code_text(NetworkErrorCode code) {
  switch (code) {
    case NetworkErrorCode::invalid_request: return "INVALID_REQUEST";
    case NetworkErrorCode::client_error: return "CLIENT_ERROR";
    case NetworkErrorCode::timeout: return "TIMEOUT";
    case NetworkErrorCode::tls_error: return "TLS_ERROR";
    case NetworkErrorCode::dns_error: return "DNS_ERROR";
    case NetworkErrorCode::proxy_error: return "PROXY_ERROR";
    case NetworkErrorCode::connect_error: return "CONNECT_ERROR";
    case NetworkErrorCode::response_read_error: return "RESPONSE_READ_ERROR";
    case NetworkErrorCode::network_error: return "NETWORK_ERROR";
    case NetworkErrorCode::response_too_large: return "RESPONSE_TOO_LARGE";
    case NetworkErrorCode::invalid_response: return "INVALID_RESPONSE";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "NETWORK_ERROR";
}

NetworkErrorCode classify_network_error(const TransportError& error) {
  if (error.timed_out) return NetworkErrorCode::timeout;
  std::string text;
  for (const auto& message : error.messages) {
    text += message;
    // The line break keeps two messages from forming a word together: one ending in "d" before one
    // starting with "ns" would otherwise read as "dns".
    text += '\n';
  }
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto has = [&](std::string_view word) { return text.find(word) != std::string::npos; };
  // The order decides when several words occur: "Could not resolve proxy" holds both "resolve" and
  // "proxy" and becomes dns_error.
  if (has("certificate") || has("tls")) return NetworkErrorCode::tls_error;
  if (has("dns") || has("resolve") || has("lookup")) return NetworkErrorCode::dns_error;
  if (has("proxy") || has("tunnel")) return NetworkErrorCode::proxy_error;
  if (error.stage == FailureStage::connect) return NetworkErrorCode::connect_error;
  if (error.stage == FailureStage::read) return NetworkErrorCode::response_read_error;
  return NetworkErrorCode::network_error;
}

std::optional<int> network_error_os_code(const TransportError& error) { return error.os_error; }

}  // namespace velmora::service_client
