/*
 * Decides by exact matching whether a method and path form an allowed feedback request, and checks
 * the credentials that go with it. match_feedback_route tries the collection path, then the events
 * path, then hands the remainder to match_feedback_item, which consumes it segment by segment.
 * Whatever is not recognised gives nullopt.
 */
#include "feedback_network/feedback_rules.hpp"

#include <algorithm>

#include "lib/control_characters.hpp"
#include "service_client/feedback_events_path.hpp"

namespace velmora::feedback_network {
namespace {

constexpr std::string_view kFeedbackPath = "/v1/feedback";
constexpr std::string_view kFeedbackPrefix = "/v1/feedback/";

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Splits off the text up to the next "/"; the rest keeps what follows it.
std::string_view next_segment(std::string_view& rest) {
  // With "a1/status" the segment is "a1" and rest becomes "status"; without a slash the whole text
  // is the segment and rest becomes empty.
  const std::size_t slash = rest.find('/');
  const std::string_view segment = rest.substr(0, slash);
  rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  return segment;
}

// "<id>/messages", "<id>/status" (POST) or "<id>/attachment/<id>" (GET).
std::optional<FeedbackRoute> match_feedback_item(bool post, std::string_view rest) {
  const bool has_more = rest.find('/') != std::string_view::npos;
  // An id alone is not a route; something must follow it.
  if (!has_more) return std::nullopt;
  if (!is_valid_feedback_id(next_segment(rest))) return std::nullopt;
  // Compared with the whole remainder, so "a1/status/" or a query after it does not match.
  if (rest == "messages" || rest == "status") {
    if (!post) return std::nullopt;
    return FeedbackRoute{true, std::nullopt};
  }
  // The order matters: next_segment moves rest past "attachment", so the last test sees only what
  // follows. For "a1/attachment/b2" that is "b2"; a further slash would fail the id rule.
  if (post || next_segment(rest) != "attachment" || !is_valid_feedback_id(rest)) return std::nullopt;
  return FeedbackRoute{false, std::nullopt};
}

}  // namespace

bool is_valid_feedback_id(std::string_view text) {
  return !text.empty() && text.size() <= 128 &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

std::optional<FeedbackRoute> match_feedback_route(std::string_view method, std::string_view path) {
  if (method != "GET" && method != "POST") return std::nullopt;
  const bool post = method == "POST";
  if (path == kFeedbackPath) return FeedbackRoute{post, std::nullopt};
  // A path with this prefix is settled here and does not fall through to the item routes.
  if (path.starts_with(service_client::kFeedbackEventsPrefix)) {
    const auto events = service_client::parse_feedback_events_path(path);
    if (post || !events) return std::nullopt;
    return FeedbackRoute{false, events->wait};
  }
  if (!path.starts_with(kFeedbackPrefix)) return std::nullopt;
  return match_feedback_item(post, path.substr(kFeedbackPrefix.size()));
}

bool is_valid_feedback_authorization(std::string_view text) {
  // The text becomes a header value as it stands, where a line break would end the header early.
  return text.starts_with("Bearer ") && text.size() <= kMaxAuthorizationBytes && !lib::has_control_character(text);
}

bool is_valid_idempotency_key(std::string_view text) {
  return !text.empty() && text.size() <= kMaxIdempotencyKeyBytes && !lib::has_control_character(text);
}

}  // namespace velmora::feedback_network
