/*
 * Reads an account id out of a service answer, giving up with nothing at the first step that does
 * not fit: status and path, then a JSON object, then `data`, then `userId`.
 */
#include "account_session/answer_account.hpp"

#include <nlohmann/json.hpp>

namespace velmora::account_session {

bool names_signed_in_account(std::string_view path) {
  return path == "/v1/auth/sms/verify" || path == "/v1/auth/password/login" || path == "/v1/auth/password/set" ||
         path == "/v1/account/session";
}

std::optional<std::string> account_of_answer(std::string_view path, long status, std::string_view body) {
  if (status != 200 || !names_signed_in_account(path)) return std::nullopt;
  // With exceptions off, malformed text becomes a discarded value; that is not an object, so the
  // next check rejects it too.
  const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!answer.is_object()) return std::nullopt;
  const auto data = answer.find("data");
  if (data == answer.end() || !data->is_object()) return std::nullopt;
  const auto user = data->find("userId");
  if (user == data->end() || !user->is_string() || user->get_ref<const std::string&>().empty()) return std::nullopt;
  return user->get<std::string>();
}

}  // namespace velmora::account_session
