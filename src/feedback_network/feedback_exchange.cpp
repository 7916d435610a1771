/*
 * Carries out one checked feedback request and turns the outcome into an answer or a text for the
 * user. send_feedback_request builds the HTTP request once and uses it for both the attempt
 * through the system proxy and the possible direct one. An HTTP error status is returned as a
 * normal answer, so callers must look at status themselves.
 */
#include "feedback_network/feedback_exchange.hpp"

#include <chrono>

#include "feedback_network/feedback_texts.hpp"
#include "service_client/answer_text.hpp"
#include "service_client/trace_id.hpp"

namespace velmora::feedback_network {
namespace {

namespace sc = service_client;

using Failure = std::unexpected<std::string>;

Failure fail(const char* text) { return Failure(std::string(text)); }

// The answer came, but its body could not be taken whole.
Failure read_failure(const sc::TransportError& error) {
  return fail(error.too_large ? kAnswerTooLargeText : kAnswerReadFailedText);
}

}  // namespace

nlohmann::ordered_json feedback_answer_json(const FeedbackAnswer& answer) {
  return {{"status", answer.status}, {"body", answer.body}, {"traceId", answer.trace_id}};
}

sc::HttpRequest build_feedback_request(std::string_view base_url, const FeedbackRequest& request) {
  sc::HttpRequest built;
  built.method = request.post ? sc::Method::post : sc::Method::get;
  built.url = std::string(base_url) + request.path;
  built.headers = {{"Authorization", request.authorization},
                   {"Accept", "application/json"},
                   {"X-Pemblor-Client-Version", std::string(kClientVersion)}};
  if (request.idempotency_key) built.headers.emplace_back("Idempotency-Key", *request.idempotency_key);
  // The content type decides whether a body is sent; a POST without one goes out with neither.
  if (request.content_type) {
    built.headers.emplace_back("Content-Type", *request.content_type);
    built.body = request.body;
  }
  built.timeout = request.timeout;
  return built;
}

std::expected<FeedbackAnswer, std::string> send_feedback_request(const FeedbackRequest& request,
                                                                 const sc::ServiceRoad& road) {
  // A request that asks the service to hold its answer gets an overall limit above the wait.
  const sc::ClientTimeouts timeouts{sc::ClientTimeouts{}.connect, request.timeout};
  auto client = road.system_proxy_client(timeouts);
  if (!client) return fail(kClientFailedText);
  const sc::HttpRequest built = build_feedback_request(road.base_url, request);

  auto answer = sc::send_request(*client, built, kMaxAnswerBytes);
  if (!answer) {
    const auto& error = answer.error();
    // The service had already begun to answer, so repeating the request could make it act twice.
    if (error.stage == sc::FailureStage::read) return read_failure(error);
    // Past the connect stage the service may have received the request, so only connect failures
    // go on to the direct attempt.
    if (error.stage != sc::FailureStage::connect) return fail(kSendFailedText);
    auto direct = road.direct_client(timeouts);
    if (!direct) return fail(kClientFailedText);
    answer = sc::send_request(*direct, built, kMaxAnswerBytes);
    if (!answer) {
      // After the direct attempt, a failure at any stage other than read is reported as a failed
      // connection.
      if (answer.error().stage == sc::FailureStage::read) return read_failure(answer.error());
      return fail(kConnectFailedText);
    }
  }
  // Valid UTF-8 is the one text the lossy reading leaves unchanged.
  if (sc::lossy_utf8(answer->body) != answer->body) return fail(kAnswerNotUtf8Text);
  // The trace id is created after the exchange, so it is not among the headers built above.
  return FeedbackAnswer{answer->status, std::move(answer->body), sc::new_trace_id()};
}

}  // namespace velmora::feedback_network
