/*
 * Takes the account id from the top level of a session object, not from a nested `data`, and
 * passes it on as the signed-in account when there is one.
 */
#include "account_session/stored_session.hpp"

#include <nlohmann/json.hpp>

#include "account_session/account_session.hpp"
#include "lib/json_reader.hpp"

namespace velmora::account_session {

std::optional<std::string> account_id_of_session(std::string_view session_text) {
  // The text comes from the page or the keychain and may be anything.
  const auto read = lib::read_json(session_text);
  // `find` below needs an object, so arrays and plain values stop here with unreadable text.
  if (!read || !read->is_object()) return std::nullopt;
  const auto& session = *read;
  const auto user = session.find("userId");
  if (user == session.end() || !user->is_string()) return std::nullopt;
  auto id = user->get<std::string>();
  if (id.empty()) return std::nullopt;
  return id;
}

void adopt_session_account(std::string_view session_text) {
  if (auto id = account_id_of_session(session_text)) set_signed_in_account(std::move(*id));
}

}  // namespace velmora::account_session
