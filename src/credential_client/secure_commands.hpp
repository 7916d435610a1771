// The bodies of the nine secure-storage commands of the web UI's account session: argument checks
// in the documented order, then the item of the account on the credential client. A load answers
// the text or nothing (null); the others answer success. Threading: as CredentialClient.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "credential_client/credential_client.hpp"

namespace velmora::credential_client {

using LoadAnswer = std::expected<std::optional<std::string>, std::string>;
using DoneAnswer = std::expected<void, std::string>;

DoneAnswer secure_store_refresh_token(CredentialClient& client, std::string_view token);
LoadAnswer secure_load_refresh_token(CredentialClient& client);
DoneAnswer secure_delete_refresh_token(CredentialClient& client);
DoneAnswer secure_store_account_session(CredentialClient& client, std::string_view session);
LoadAnswer secure_load_account_session(CredentialClient& client);
DoneAnswer secure_delete_account_session(CredentialClient& client);
DoneAnswer secure_store_login_password(CredentialClient& client, std::string_view phone, std::string_view password);
LoadAnswer secure_load_login_password(CredentialClient& client, std::string_view phone);
DoneAnswer secure_delete_login_password(CredentialClient& client, std::string_view phone);

}  // namespace velmora::credential_client
