/*
 * Turns each storage command into one call on the credential client, choosing the service and
 * account names under which the item is kept. The refresh token and the account session share one
 * service and use fixed account names, while login passwords have a service of their own and an
 * account derived from the phone. Argument checks run before the client is called, so a refused
 * argument leaves the stored item untouched. The client's own answer is returned unchanged.
 */
#include "credential_client/secure_commands.hpp"

#include "credential_client/argument_rules.hpp"
#include "credential_client/credential_texts.hpp"

namespace velmora::credential_client {

DoneAnswer secure_store_refresh_token(CredentialClient& client, std::string_view token) {
  if (auto ok = check_refresh_token(token); !ok) return ok;
  return client.store(kAccountService, kRefreshTokenAccount, token);
}
LoadAnswer secure_load_refresh_token(CredentialClient& client) {
  return client.load(kAccountService, kRefreshTokenAccount);
}
DoneAnswer secure_delete_refresh_token(CredentialClient& client) {
  return client.remove(kAccountService, kRefreshTokenAccount);
}

DoneAnswer secure_store_account_session(CredentialClient& client, std::string_view session) {
  if (auto ok = check_account_session(session); !ok) return ok;
  return client.store(kAccountService, kAccountSessionAccount, session);
}
LoadAnswer secure_load_account_session(CredentialClient& client) {
  return client.load(kAccountService, kAccountSessionAccount);
}
DoneAnswer secure_delete_account_session(CredentialClient& client) {
  return client.remove(kAccountService, kAccountSessionAccount);
}

// The phone is checked before the password: when both are bad, the caller gets the phone's error.
DoneAnswer secure_store_login_password(CredentialClient& client, std::string_view phone, std::string_view password) {
  const auto account = login_password_account(phone);
  if (!account) return std::unexpected(account.error());
  if (auto ok = check_login_password(password); !ok) return ok;
  return client.store(kLoginPasswordService, *account, password);
}
// Storing, loading and deleting derive the account through the same function, so a given phone
// reaches the same item in all three. A phone it refuses ends the call with that error rather than
// an empty result.
LoadAnswer secure_load_login_password(CredentialClient& client, std::string_view phone) {
  const auto account = login_password_account(phone);
  if (!account) return std::unexpected(account.error());
  return client.load(kLoginPasswordService, *account);
}
DoneAnswer secure_delete_login_password(CredentialClient& client, std::string_view phone) {
  const auto account = login_password_account(phone);
  if (!account) return std::unexpected(account.error());
  return client.remove(kLoginPasswordService, *account);
}

}  // namespace velmora::credential_client
