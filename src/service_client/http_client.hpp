// The HTTP client of the service, on libcurl: one client per request (no connection, cookie or
// cache survives it), built either with the environment's proxy settings (https_proxy, HTTPS_PROXY,
// all_proxy, no_proxy, as libcurl reads them) or with no proxy at all; HTTPS only, verified against
// the service settings' CA bundle (or the system's); redirects taken one by one through
// `follow_service_redirect`, so they never leave the service's own hosts.
//
// `send_request` sends one request and reads the answer's body in chunks up to a cap. A failure says
// at which stage it happened (connecting, sending, reading the body) and keeps what libcurl said, for
// `classify_network_error`.
//
// Threading: a client belongs to one thread at a time; different clients run side by side.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service_client/service_settings.hpp"

namespace velmora::service_client {

using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

struct ClientTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds overall{25'000};
};

enum class ProxyUse { system, none };

class HttpClient {
 public:
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  ProxyUse proxy_use() const { return proxy_; }
  const ClientTimeouts& timeouts() const { return timeouts_; }
  const ServiceSettings& settings() const { return settings_; }

 private:
  friend std::expected<HttpClient, std::string> build_client(ProxyUse, ClientTimeouts, ServiceSettings);
  friend struct Transfer;
  HttpClient(void* handle, ProxyUse proxy, ClientTimeouts timeouts, ServiceSettings settings);

  void* handle_;  // CURL*
  ProxyUse proxy_;
  ClientTimeouts timeouts_;
  ServiceSettings settings_;
};

// Fails with libcurl's text when the client cannot be set up.
std::expected<HttpClient, std::string> build_client(ProxyUse proxy, ClientTimeouts timeouts = {},
                                                    ServiceSettings settings = service_settings());
std::expected<HttpClient, std::string> build_system_proxy_client(ClientTimeouts timeouts = {});
std::expected<HttpClient, std::string> build_direct_client(ClientTimeouts timeouts = {});

enum class Method { get, post };

struct HttpRequest {
  Method method = Method::get;
  std::string url;
  Headers headers;                  // sent as given, in order
  std::optional<std::string> body;  // bytes; none sends no body
  // For the whole exchange, redirects included; at most the client's overall time-out.
  std::chrono::milliseconds timeout{25'000};
};

struct HttpAnswer {
  long status = 0;
  Headers headers;  // of the answer returned (the last one, when redirects were followed)
  std::string body;
};

enum class FailureStage { connect, send, read };

// A failed exchange as libcurl reported it.
struct TransportError {
  FailureStage stage = FailureStage::send;
  int curl_code = 0;                  // CURLcode; 0 for a failure of our own (the redirect rule)
  std::vector<std::string> messages;  // the error and its causes, outermost first
  std::optional<int> os_error;        // errno of the failed system call, when libcurl kept one
  bool timed_out = false;
  bool too_large = false;  // the body went over the cap
  // Of an answer whose body could not be read (stage read).
  long status = 0;
  Headers headers;
};

// Sends `request` and reads the body up to `body_cap` bytes: a chunk that takes the total over the
// cap ends the read with `too_large` set (stage read).
std::expected<HttpAnswer, TransportError> send_request(HttpClient& client, const HttpRequest& request,
                                                       std::size_t body_cap);

// Once the program is ending: every exchange under way stops within about a second (a request the
// service holds open, such as a long poll, would otherwise keep the exit waiting for its answer)
// and every later one fails at once. There is no way back. Any thread.
void abandon_transfers();

// The value of the first header of that name (ASCII case-insensitive).
std::optional<std::string> header_value(const Headers& headers, std::string_view name);

}  // namespace velmora::service_client
