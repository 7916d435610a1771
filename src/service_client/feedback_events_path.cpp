/*
 * Recognises one exact path form and splits it into a cursor and an optional wait; a path that
 * deviates anywhere is refused whole. The returned cursor is a view into the caller's path and
 * must not outlive it.
 */
#include "service_client/feedback_events_path.hpp"

#include <algorithm>
#include <charconv>

namespace velmora::service_client {
namespace {

constexpr std::string_view kWaitPrefix = "&wait=";

bool is_cursor_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%' || c == '_' ||
         c == '.' || c == '~' || c == '-';
}

std::optional<std::chrono::seconds> parse_wait(std::string_view text) {
  if (!text.starts_with(kWaitPrefix)) return std::nullopt;
  const std::string_view digits = text.substr(kWaitPrefix.size());
  // Two digits at most, so the conversion cannot overflow; "0" and "05" are both refused here.
  if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
  int seconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  // from_chars stops at the first non-digit without an error: "3x" yields 3, and only the end
  // check refuses it.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (seconds < 1 || std::chrono::seconds(seconds) > kMaxFeedbackEventsWait) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace

bool is_feedback_cursor(std::string_view cursor) {
  // An empty cursor passes, and "%" counts as a plain character: the two places after it are not
  // checked for hex digits.
  return cursor.size() <= kMaxFeedbackCursorBytes && std::ranges::all_of(cursor, is_cursor_character);
}

std::optional<FeedbackEventsQuery> parse_feedback_events_path(std::string_view path) {
  if (!path.starts_with(kFeedbackEventsPrefix)) return std::nullopt;
  const std::string_view query = path.substr(kFeedbackEventsPrefix.size());
  const std::size_t amp = query.find('&');
  // Without an ampersand amp is npos and the whole rest is the cursor; "abc&wait=5" gives "abc"
  // here and "&wait=5" to parse_wait.
  const std::string_view cursor = query.substr(0, amp);
  if (!is_feedback_cursor(cursor)) return std::nullopt;
  if (amp == std::string_view::npos) return FeedbackEventsQuery{cursor, std::nullopt};
  auto wait = parse_wait(query.substr(amp));
  if (!wait) return std::nullopt;
  return FeedbackEventsQuery{cursor, wait};
}

std::optional<std::chrono::seconds> held_answer_wait(std::string_view path) {
  const auto query = parse_feedback_events_path(path);
  // A valid path without a wait also gives nullopt, just like a path that does not parse.
  return query ? query->wait : std::nullopt;
}

}  // namespace velmora::service_client
