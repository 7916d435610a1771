// A feedback call checked and turned into the request to send: every refusal happens here, before
// anything leaves the machine, in a fixed order (the first failing check answers):
//   1. the calling window must be "main";
//   2. method and path must be allowed (feedback_rules.hpp);
//   3. the authorization must pass its rule;
//   4. a given idempotency key must pass its rule;
//   5. the body: GET takes neither `body` nor `parts`; POST takes one of them or neither; a JSON
//      body is at most 65,536 bytes and valid JSON; parts become a multipart body (multipart_body.hpp).
//
// Pure function; any thread.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feedback_network/feedback_rules.hpp"
#include "feedback_network/multipart_body.hpp"

namespace velmora::feedback_network {

inline constexpr std::size_t kMaxJsonBodyBytes = 65536;
// How long one answer may take; a request that asks the service to hold its answer gets the wait
// and service_client::kHeldAnswerMargin instead.
inline constexpr std::chrono::seconds kRequestTimeout{25};

// The arguments of `feedback_http_request`.
struct FeedbackCall {
  std::string path;
  std::string method;
  std::optional<std::string> body;
  std::optional<std::vector<FeedbackPart>> parts;
  std::string authorization;
  std::optional<std::string> idempotency_key;
};

struct FeedbackRequest {
  bool post = false;
  std::string path;
  std::string authorization;
  std::optional<std::string> idempotency_key;
  // With a body: its Content-Type ("application/json" or the multipart type) and bytes.
  std::optional<std::string> content_type;
  std::string body;
  std::chrono::seconds timeout = kRequestTimeout;
};

// `boundary` is used when the call has parts ("pemblor-" + 32 lowercase hexadecimal digits).
std::expected<FeedbackRequest, std::string> check_feedback_call(std::string_view window, FeedbackCall call,
                                                                std::string_view boundary);

}  // namespace velmora::feedback_network
