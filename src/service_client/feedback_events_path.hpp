// The feedback events path, asked by both roads to the service (the account engine's allow-list and
// the feedback requests): "/v1/feedback/events?after=" + a cursor of at most 256 bytes of ASCII
// letters, digits and "%_.~-" (empty allowed), optionally followed by "&wait=" and 1 to 30 seconds
// written without a leading zero. With a wait the service holds the answer until something changes
// or the wait ends, so such a request needs a time-out above the wait.
//
// Pure functions; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::service_client {

inline constexpr std::string_view kFeedbackEventsPrefix = "/v1/feedback/events?after=";
inline constexpr std::size_t kMaxFeedbackCursorBytes = 256;
inline constexpr std::chrono::seconds kMaxFeedbackEventsWait{30};
// How much longer than the wait a held request may take: the exchange around the held answer.
inline constexpr std::chrono::seconds kHeldAnswerMargin{10};

struct FeedbackEventsQuery {
  std::string_view cursor;
  std::optional<std::chrono::seconds> wait;
};

bool is_feedback_cursor(std::string_view cursor);

// The cursor and wait of an events path; nullopt for any other path or a bad cursor or wait.
std::optional<FeedbackEventsQuery> parse_feedback_events_path(std::string_view path);

// The wait an allowed path asks the service to hold its answer for; nullopt for other paths.
std::optional<std::chrono::seconds> held_answer_wait(std::string_view path);

}  // namespace velmora::service_client
