// The engine behind `auth_http_request`: checks a request against the allow-list and the body rule,
// sends it through the environment's proxies first and, for a narrow set of connection failures, once
// more directly, all within 30 seconds; caps the answer; names every failure with a short code; and
// logs "auth.request_started", "auth.request_failed" and "auth.response_received" (never a body, a
// token or an authorization value).
//
// Threading: blocks its thread for the exchange (at most about 30 s); requests run side by side.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service_client/http_client.hpp"
#include "service_client/network_error.hpp"
#include "service_client/service_road.hpp"

namespace velmora::auth_network {

using service_client::NetworkErrorCode;

inline constexpr std::string_view kClientVersion = "1.0.33";
inline constexpr std::chrono::milliseconds kRequestBudget{30'000};
inline constexpr std::chrono::milliseconds kAttemptTimeout{25'000};

struct AuthResponse {
  long status = 0;
  std::string body;  // UTF-8, invalid sequences replaced by U+FFFD
  std::string trace_id;
};

struct AuthFailure {
  NetworkErrorCode code = NetworkErrorCode::network_error;
  std::string trace_id;
  bool safe_to_fallback = false;
};

struct ServiceRequest {
  std::string path;
  std::string method;
  std::optional<std::string> body;
  std::optional<std::string> authorization;
};

// Where the engine's log events go (the diagnostics log of the current data home).
using LogWriter = std::function<void(std::string_view event, nlohmann::json context)>;

// Everything an exchange needs from outside, so tests can point it elsewhere.
using EngineOptions = service_client::ServiceRoad;

// How long one attempt may take, and the whole exchange: 25 s and 30 s, or, for a request that
// asks the service to hold its answer, the wait and its margin, and 5 s more for the exchange.
struct RequestTimeouts {
  std::chrono::milliseconds attempt;
  std::chrono::milliseconds budget;
};
RequestTimeouts request_timeouts(std::string_view path);

// The process's settings: its service base URL and the two clients of the service settings.
EngineOptions default_engine_options();

std::expected<AuthResponse, AuthFailure> send_service_request(const ServiceRequest& request, const LogWriter& log,
                                                              const EngineOptions& options = default_engine_options());

// The request as sent: GET for "GET", else POST; Accept, the client version, the body with its
// content type, the authorization value as given; a time-out of what is left of the budget, at most
// the attempt's time-out (request_timeouts) and at least 1 ms.
service_client::HttpRequest build_service_request(std::string_view base_url, const ServiceRequest& request,
                                                  std::chrono::steady_clock::time_point start);

// Whether a failed first attempt is tried once more without a proxy: while connecting with a proxy
// error or a time-out, or a connection refused (ECONNREFUSED).
bool takes_direct_retry(service_client::FailureStage stage, NetworkErrorCode code, std::optional<int> os_error);

// {status, body, traceId} and {code, traceId, safeToFallback}, members in that order.
nlohmann::ordered_json auth_response_json(const AuthResponse& response);
nlohmann::ordered_json auth_failure_json(const AuthFailure& failure);

}  // namespace velmora::auth_network
