// Sending a checked feedback request (feedback_request.hpp) to the service and reading its answer.
// The first attempt goes through the environment's proxies; only a failure while connecting (the
// service surely saw nothing) is tried once more without a proxy, because a feedback POST is not
// safe to repeat blindly: the web UI's outbox repeats it later with the same idempotency key.
// Every HTTP status is an answer; the body is capped at 8 MiB and must be UTF-8.
//
// Nothing of a feedback request is written to the diagnostics log.
//
// Threading: blocks its thread for the exchange; requests run side by side.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "feedback_network/feedback_request.hpp"
#include "service_client/service_road.hpp"

namespace velmora::feedback_network {

inline constexpr std::size_t kMaxAnswerBytes = 8388608;
inline constexpr std::string_view kClientVersion = "1.0.33";

struct FeedbackAnswer {
  long status = 0;
  std::string body;
  std::string trace_id;
};

// {status, body, traceId}, members in that order.
nlohmann::ordered_json feedback_answer_json(const FeedbackAnswer& answer);

// GET or POST to the base URL followed by the path, with Authorization, Accept, the client version,
// Idempotency-Key when given and Content-Type with the body when there is one.
service_client::HttpRequest build_feedback_request(std::string_view base_url, const FeedbackRequest& request);

// The answer with a new trace id, or one of the failure texts of feedback_texts.hpp.
std::expected<FeedbackAnswer, std::string> send_feedback_request(const FeedbackRequest& request,
                                                                 const service_client::ServiceRoad& road =
                                                                     service_client::default_service_road());

}  // namespace velmora::feedback_network
