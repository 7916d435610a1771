// Which account requests may leave the machine: the allow-list of (method, path), the body rule and
// the answer's size cap.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::auth_network {

inline constexpr std::size_t kMaxRequestBodyBytes = 16384;
inline constexpr std::size_t kAnswerCapBytes = 262144;
inline constexpr std::size_t kFeedbackListCapBytes = 4194304;

// The method is exactly "GET" or "POST" and the path is on that method's row of the allow-list; a GET
// of the feedback events path takes a cursor and an optional wait (service_client/feedback_events_path.hpp).
bool is_allowed_request(std::string_view method, std::string_view path);

// A body, when given, has at most 16,384 bytes and parses as JSON.
bool is_acceptable_body(const std::optional<std::string>& body);

// 4,194,304 bytes for exactly "/v1/feedback", 262,144 for every other path.
std::size_t answer_cap_for(std::string_view path);

// "/v1/auth/password/login", "/v1/auth/sms/send", "/v1/auth/sms/verify", "/v1/auth/logout".
bool is_account_verification_path(std::string_view path);

}  // namespace velmora::auth_network
