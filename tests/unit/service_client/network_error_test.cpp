#include <gtest/gtest.h>

#include <cerrno>

#include "service_client/network_error.hpp"

namespace velmora::service_client {
namespace {

TransportError error(FailureStage stage, std::vector<std::string> messages, bool timed_out = false) {
  TransportError e;
  e.stage = stage;
  e.messages = std::move(messages);
  e.timed_out = timed_out;
  return e;
}

TEST(NetworkError, FirstMatchingRuleNamesTheFailure) {
  using C = NetworkErrorCode;
  using S = FailureStage;
  const struct {
    TransportError error;
    NetworkErrorCode code;
  } cases[] = {
      // A time-out wins over every word.
      {error(S::connect, {"SSL connect error", "tls handshake failed"}, true), C::timeout},
      {error(S::read, {"Timeout was reached"}, true), C::timeout},
      {error(S::connect, {"SSL peer certificate or SSH remote key was not OK"}), C::tls_error},
      {error(S::connect, {"SSL connect error", "TLS handshake failed"}), C::tls_error},
      // "tls" comes before "dns" and "proxy".
      {error(S::connect, {"proxy tunnel", "tls"}), C::tls_error},
      {error(S::connect, {"Couldn't resolve host name", "dns error: failed to lookup address"}), C::dns_error},
      // Resolving the proxy's name is a DNS failure: that rule comes first.
      {error(S::connect, {"Couldn't resolve proxy name"}), C::dns_error},
      {error(S::connect, {"Proxy handshake error"}), C::proxy_error},
      {error(S::send, {"CONNECT tunnel failed"}), C::proxy_error},
      {error(S::connect, {"Couldn't connect to server", "tcp connect error", "Connection refused"}), C::connect_error},
      {error(S::read, {"Failure when receiving data from the peer"}), C::response_read_error},
      {error(S::send, {"Server returned nothing (no headers, no data)"}), C::network_error},
      {error(S::send, {"too many redirects"}), C::network_error},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_network_error(c.error), c.code) << c.error.messages.front();
  }
}

TEST(NetworkError, CodesHaveTheirTextsAndTheOsErrorIsKept) {
  EXPECT_EQ(network_error_code_text(NetworkErrorCode::response_too_large), "RESPONSE_TOO_LARGE");
  EXPECT_EQ(network_error_code_text(NetworkErrorCode::invalid_response), "INVALID_RESPONSE");
  EXPECT_EQ(network_error_code_text(NetworkErrorCode::connect_error), "CONNECT_ERROR");
  auto refused = error(FailureStage::connect, {"Couldn't connect to server"});
  EXPECT_EQ(network_error_os_code(refused), std::nullopt);
  refused.os_error = ECONNREFUSED;
  EXPECT_EQ(network_error_os_code(refused), ECONNREFUSED);
}

}  // namespace
}  // namespace velmora::service_client
