// The user-facing texts of the credential client and its commands. Constants only.
#pragma once

#include <string_view>

#include "platform/keychain_lock.hpp"

namespace velmora::credential_client {

// Every failure on an account item (helper road or direct road) asks the user to sign in again.
inline constexpr std::string_view kSignInAgainText = "本机登录凭据暂不可用，请重新登录Pemblor，无需输入 Mac 密码";
// The credential lock is unusable (direct road).
inline constexpr std::string_view kStoreUnavailableText = platform::kCredentialLockUnusableText;
inline constexpr std::string_view kRefreshTokenInvalidText = "刷新令牌格式不正确";
inline constexpr std::string_view kSessionInvalidText = "账号状态格式不正确";
inline constexpr std::string_view kPasswordInvalidText = "密码格式不正确";
inline constexpr std::string_view kPhoneInvalidText = "手机号格式不正确";

// The two services whose items go through the helper; every other service is reached directly.
inline constexpr std::string_view kAccountService = "com.pemblor.desktop";
inline constexpr std::string_view kLoginPasswordService = "com.pemblor.desktop.login-password";
inline constexpr std::string_view kRefreshTokenAccount = "refresh-token";
inline constexpr std::string_view kAccountSessionAccount = "account-session";

}  // namespace velmora::credential_client
