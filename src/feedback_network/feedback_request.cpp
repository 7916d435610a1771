/*
 * Turns an untrusted-shape call into a FeedbackRequest that can be sent without further checks on
 * its form. check_feedback_call matches the route first, because the route decides both the method
 * and the timeout, then moves the strings over and settles the body. Each refusal is a ready text
 * for the user.
 */
#include "feedback_network/feedback_request.hpp"

#include "feedback_network/feedback_texts.hpp"
#include "lib/json_reader.hpp"
#include "service_client/feedback_events_path.hpp"

namespace velmora::feedback_network {
namespace {

using Refusal = std::unexpected<std::string>;

Refusal refuse(const char* text) { return Refusal(std::string(text)); }

}  // namespace

std::expected<FeedbackRequest, std::string> check_feedback_call(std::string_view window, FeedbackCall call,
                                                                std::string_view boundary) {
  if (window != "main") return refuse(kNotAllowedText);
  const auto route = match_feedback_route(call.method, call.path);
  if (!route) return refuse(kNotAllowedText);
  if (!is_valid_feedback_authorization(call.authorization)) return refuse(kBadAuthorizationText);
  if (call.idempotency_key && !is_valid_idempotency_key(*call.idempotency_key)) return refuse(kBadIdempotencyKeyText);

  FeedbackRequest request;
  request.post = route->post;
  // The route holds no view into the path, so moving the path away here leaves it usable below.
  request.path = std::move(call.path);
  request.authorization = std::move(call.authorization);
  request.idempotency_key = std::move(call.idempotency_key);
  // Replaces the 25-second default rather than adding to it: a wait of 30 gives 30 seconds plus
  // the margin.
  if (route->wait) request.timeout = *route->wait + service_client::kHeldAnswerMargin;

  if (!request.post) {
    if (call.body || call.parts) return refuse(kBadShapeText);
    return request;
  }
  if (call.body && call.parts) return refuse(kBadShapeText);
  if (call.body) {
    // The parsed value is discarded; parsing only proves validity, and the caller's bytes are sent
    // unchanged. The size is tested first, so an oversized body is not parsed.
    if (call.body->size() > kMaxJsonBodyBytes || !lib::read_json(*call.body)) return refuse(kBadJsonBodyText);
    request.content_type = "application/json";
    request.body = std::move(*call.body);
  } else if (call.parts) {
    auto body = build_multipart_body(*call.parts, boundary);
    if (!body) return Refusal(std::move(body.error()));
    request.content_type = multipart_content_type(boundary);
    request.body = std::move(*body);
  }
  return request;
}

}  // namespace velmora::feedback_network
