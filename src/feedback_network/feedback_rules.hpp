// Which feedback requests may leave the machine, and the rules of their credentials. The feedback
// API's own allow-list (paths relative to the service base URL):
//   GET, POST  /v1/feedback
//   GET        /v1/feedback/events?after=<cursor>[&wait=<1..30>]
//   POST       /v1/feedback/<id>/messages, /v1/feedback/<id>/status
//   GET        /v1/feedback/<id>/attachment/<id>
// An id is 1 to 128 ASCII letters, digits, "-" and "_"; the events path is read by
// service_client/feedback_events_path.hpp.
//
// Pure functions; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::feedback_network {

inline constexpr std::size_t kMaxAuthorizationBytes = 8192;
inline constexpr std::size_t kMaxIdempotencyKeyBytes = 128;

// What an allowed request is.
struct FeedbackRoute {
  bool post = false;
  // The service holds the answer up to this long (events with "&wait=").
  std::optional<std::chrono::seconds> wait;
};

bool is_valid_feedback_id(std::string_view text);

// The route of an allowed method ("GET" or "POST", exactly) and path; nullopt when not allowed.
std::optional<FeedbackRoute> match_feedback_route(std::string_view method, std::string_view path);

// Begins with "Bearer ", at most 8,192 bytes, no control character.
bool is_valid_feedback_authorization(std::string_view text);
// 1 to 128 bytes, no control character.
bool is_valid_idempotency_key(std::string_view text);

}  // namespace velmora::feedback_network
