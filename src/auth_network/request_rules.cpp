/*
 * Answers from fixed tables and limits whether a request may be sent and how large its answer may
 * be, with no state kept between calls.
 */
#include "auth_network/request_rules.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "service_client/feedback_events_path.hpp"

namespace velmora::auth_network {
namespace {

constexpr std::array<std::string_view, 3> kGetPaths = {"/v1/account/session", "/v1/account/profile", "/v1/feedback"};

constexpr std::array<std::string_view, 14> kPostPaths = {
    "/v1/client/usage",        "/v1/auth/sms/send",         "/v1/auth/sms/verify",
    "/v1/auth/password/login", "/v1/auth/password/set",     "/v1/auth/token/refresh",
    "/v1/auth/logout",         "/v1/account/phone/send",    "/v1/account/phone/change",
    "/v1/account/profile",     "/v1/account/password/change", "/v1/account/closure/send",
    "/v1/account/closure/confirm", "/v1/auth/diagnostics/feedback"};

}  // namespace

// Matching is exact and case-sensitive: "get" is refused, and so is a listed path with a trailing
// slash or a query. Only the feedback events path is parsed instead of compared.
bool is_allowed_request(std::string_view method, std::string_view path) {
  if (method == "GET") {
    if (std::ranges::find(kGetPaths, path) != kGetPaths.end()) return true;
    return service_client::parse_feedback_events_path(path).has_value();
  }
  if (method == "POST") return std::ranges::find(kPostPaths, path) != kPostPaths.end();
  return false;
}

bool is_acceptable_body(const std::optional<std::string>& body) {
  if (!body) return true;
  // The size comes first, so an oversized body is never parsed. An empty string counts as a given
  // body and is refused, since it is not JSON.
  if (body->size() > kMaxRequestBodyBytes) return false;
  return nlohmann::json::accept(*body);
}

std::size_t answer_cap_for(std::string_view path) {
  return path == "/v1/feedback" ? kFeedbackListCapBytes : kAnswerCapBytes;
}

// These four are on the POST list as well, so the curl road, which checks only this function,
// reaches no path beyond it.
bool is_account_verification_path(std::string_view path) {
  return path == "/v1/auth/password/login" || path == "/v1/auth/sms/send" || path == "/v1/auth/sms/verify" ||
         path == "/v1/auth/logout";
}

}  // namespace velmora::auth_network
