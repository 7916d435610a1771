/*
 * Carries one request to the service: it checks the request, tries the system proxy client, may
 * try the direct client once, then logs and returns the outcome. Exchange holds what both attempts
 * share. Its trace id ties the log events to the result, and its start time lets
 * build_service_request give the second attempt only what the first left of the budget. Transport
 * failures end as an AuthFailure, while an answer becomes an AuthResponse whatever its HTTP
 * status.
 */
#include "auth_network/service_request.hpp"

#include <algorithm>
#include <cerrno>

#include "auth_network/request_rules.hpp"
#include "service_client/answer_text.hpp"
#include "service_client/feedback_events_path.hpp"
#include "service_client/service_settings.hpp"
#include "service_client/trace_id.hpp"

namespace velmora::auth_network {
namespace {

namespace sc = service_client;
using Clock = std::chrono::steady_clock;
using nlohmann::json;


std::string_view stage_text(sc::FailureStage stage) {
  switch (stage) {
    case sc::FailureStage::connect: return "connect";
    case sc::FailureStage::send: return "send";
    case sc::FailureStage::read: return "read";
  }
  return "send";
}

// An absent text becomes a JSON null, so the key stays in the log event.
json optional_text(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

class Exchange {
 public:
  Exchange(const ServiceRequest& request, const LogWriter& log, const EngineOptions& options)
      : request_(request), log_(log), options_(options), trace_id_(sc::new_trace_id()) {}

  std::expected<AuthResponse, AuthFailure> run() {
    // A refusal happens before any log event or client, but it already carries the trace id.
    if (!is_allowed_request(request_.method, request_.path) || !is_acceptable_body(request_.body)) {
      return fail(NetworkErrorCode::invalid_request, false);
    }
    // Set before the client is made, so that the set-up time counts against the budget.
    start_ = Clock::now();
    log_started("native");
    auto client = options_.system_proxy_client(client_timeouts());
    if (!client) {
      log_("auth.request_failed", json{{"traceId", trace_id_}, {"path", request_.path}, {"stage", "initialize"},
                                       {"code", "CLIENT_ERROR"}});
      return fail(NetworkErrorCode::client_error, false);
    }
    auto answer = send(*client);
    if (!answer) {
      const auto& error = answer.error();
      // At the read stage the service has already answered, so the request may have taken effect;
      // it is neither repeated nor called safe to send another way.
      if (error.stage == sc::FailureStage::read) return read_failed(error);
      const auto code = sc::classify_network_error(error);
      const auto os_error = sc::network_error_os_code(error);
      const bool retry = takes_direct_retry(error.stage, code, os_error);
      // Safe means that connecting failed, so nothing was sent, and that no direct attempt
      // follows. A dns_error while connecting is safe; a proxy_error there is not, because it
      // leads to the retry.
      const bool safe = error.stage == sc::FailureStage::connect && !retry;
      log_failed(error, code, safe, "system-proxy");
      if (!retry) return fail(code, safe);

      log_started("native-direct");
      auto direct = options_.direct_client(client_timeouts());
      // Without a direct client the caller gets the first attempt's code.
      if (!direct) return fail(code, false);
      // Replaces the result that `error` refers to, so `error` must not be used after this. A
      // success falls through to the common ending below.
      answer = send(*direct);
      if (!answer) {
        const auto& second = answer.error();
        if (second.stage == sc::FailureStage::read) return read_failed(second);
        const auto second_code = sc::classify_network_error(second);
        log_failed(second, second_code, false, "direct");
        return fail(second_code, false);
      }
    }
    const auto request_id = sc::server_request_id(answer->headers);
    AuthResponse response{answer->status, sc::lossy_utf8(answer->body), trace_id_};
    // "bytes" counts the body as received; the returned text can be longer, as one invalid byte
    // may become the three bytes of U+FFFD.
    log_("auth.response_received", json{{"traceId", trace_id_},
                                         {"serverRequestId", optional_text(request_id)},
                                         {"path", request_.path},
                                         {"status", answer->status},
                                         {"isJson", sc::is_json_answer(answer->headers)},
                                         {"bytes", answer->body.size()},
                                         {"elapsedMs", elapsed_ms()}});
    return response;
  }

 private:
  // Builds the request anew for each attempt, which recomputes its time-out from `start_`.
  std::expected<sc::HttpAnswer, sc::TransportError> send(sc::HttpClient& client) {
    return sc::send_request(client, build_service_request(options_.base_url, request_, start_),
                            answer_cap_for(request_.path));
  }

  sc::ClientTimeouts client_timeouts() const {
    // The connect limit stays at the client's default; only the other one follows the path.
    return {sc::ClientTimeouts{}.connect, request_timeouts(request_.path).attempt};
  }

  std::unexpected<AuthFailure> fail(NetworkErrorCode code, bool safe) const {
    return std::unexpected(AuthFailure{code, trace_id_, safe});
  }

  // Counts from the start of the exchange, so the figure for a second attempt includes the first.
  long long elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  }

  void log_started(std::string_view transport) const {
    log_("auth.request_started", json{{"traceId", trace_id_}, {"path", request_.path}, {"method", request_.method},
                                      {"transport", transport}, {"version", kClientVersion}});
  }

  void log_failed(const sc::TransportError& error, NetworkErrorCode code, bool safe, std::string_view transport) const {
    const auto os_error = sc::network_error_os_code(error);
    log_("auth.request_failed", json{{"traceId", trace_id_},
                                     {"path", request_.path},
                                     {"stage", stage_text(error.stage)},
                                     {"code", sc::network_error_code_text(code)},
                                     {"safeToFallback", safe},
                                     {"osError", os_error ? json(*os_error) : json(nullptr)},
                                     {"elapsedMs", elapsed_ms()},
                                     {"transport", transport}});
  }

  // The answer came but its body could not be read whole.
  std::unexpected<AuthFailure> read_failed(const sc::TransportError& error) const {
    // The size cap is tested first, since an answer that is too large is not a network fault to
    // classify.
    const auto code = error.too_large ? NetworkErrorCode::response_too_large : sc::classify_network_error(error);
    log_("auth.request_failed", json{{"traceId", trace_id_},
                                     {"serverRequestId", optional_text(sc::server_request_id(error.headers))},
                                     {"path", request_.path},
                                     {"stage", "read"},
                                     {"status", error.status},
                                     {"code", sc::network_error_code_text(code)},
                                     {"elapsedMs", elapsed_ms()}});
    return fail(code, false);
  }

  // References to the caller's objects, valid because an Exchange lives only within one call of
  // send_service_request.
  const ServiceRequest& request_;
  const LogWriter& log_;
  const EngineOptions& options_;
  const std::string trace_id_;
  Clock::time_point start_{};
};

}  // namespace

EngineOptions default_engine_options() { return sc::default_service_road(); }

RequestTimeouts request_timeouts(std::string_view path) {
  const auto wait = sc::held_answer_wait(path);
  if (!wait) return {kAttemptTimeout, kRequestBudget};
  const std::chrono::milliseconds attempt = *wait + sc::kHeldAnswerMargin;
  // The exchange gets the usual 30 s - 25 s = 5 s beyond the attempt, so a held answer that fails
  // late still leaves some time for a retry.
  return {attempt, attempt + (kRequestBudget - kAttemptTimeout)};
}

bool takes_direct_retry(sc::FailureStage stage, NetworkErrorCode code, std::optional<int> os_error) {
  // The stage matters for a time-out: after connecting, the service may already have the request,
  // and a repeat could run it twice.
  if (stage == sc::FailureStage::connect &&
      (code == NetworkErrorCode::proxy_error || code == NetworkErrorCode::timeout)) {
    return true;
  }
  // A missing OS code compares unequal to ECONNREFUSED, so it gives no retry.
  return code == NetworkErrorCode::connect_error && os_error == ECONNREFUSED;
}

sc::HttpRequest build_service_request(std::string_view base_url, const ServiceRequest& request,
                                      Clock::time_point start) {
  sc::HttpRequest built;
  // Everything but "GET" turns into a POST here; the allow-list has to refuse other methods
  // beforehand.
  built.method = request.method == "GET" ? sc::Method::get : sc::Method::post;
  built.url = std::string(base_url) + request.path;
  built.headers = {{"Accept", "application/json"}, {"X-Pemblor-Client-Version", std::string(kClientVersion)}};
  if (request.body) {
    built.headers.emplace_back("Content-Type", "application/json");
    built.body = request.body;
  }
  if (request.authorization) built.headers.emplace_back("Authorization", *request.authorization);
  const RequestTimeouts limits = request_timeouts(request.path);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limits.budget - (Clock::now() - start));
  // With the usual limits, 3 s after the start 27 s are left and the attempt's 25 s apply; after
  // 12 s it gets 18 s; after 31 s the rest is negative and becomes 1 ms.
  built.timeout = std::clamp(left, std::chrono::milliseconds(1), limits.attempt);
  return built;
}

std::expected<AuthResponse, AuthFailure> send_service_request(const ServiceRequest& request, const LogWriter& log,
                                                              const EngineOptions& options) {
  return Exchange(request, log, options).run();
}

// ordered_json keeps the members as written, where plain json would sort them by key.
nlohmann::ordered_json auth_response_json(const AuthResponse& response) {
  return {{"status", response.status}, {"body", response.body}, {"traceId", response.trace_id}};
}

nlohmann::ordered_json auth_failure_json(const AuthFailure& failure) {
  return {{"code", sc::network_error_code_text(failure.code)},
          {"traceId", failure.trace_id},
          {"safeToFallback", failure.safe_to_fallback}};
}

}  // namespace velmora::auth_network
