// Which data space an account works in and where it lies: the profile id of the account (from the
// signed-in account, or in a QA build from the subject the front end passes), the folder of the
// space under the data home or at a custom location named by a pointer file, the ownership check,
// and the creation of a new owner-marked space (built in a temporary folder, then renamed into
// place). A custom location is only ever checked, never created or repaired.
//
// Threading: any thread; the operations touch only the file system.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/keychain.hpp"

namespace velmora::account_spaces {

inline constexpr char kQaSubjectMissingText[] = "QA 测试账号标识缺失";
inline constexpr char kQaSubjectInvalidText[] = "QA 测试账号标识无效";
inline constexpr char kQaSubjectRefusedText[] = "正式版本不接受前端账号标识";
inline constexpr char kCustomLocationUnreadableText[] = "自定义数据位置暂时无法读取，已停止加载以保护原数据";
inline constexpr char kCustomLocationInvalidText[] =
    "自定义数据位置不可访问或校验失败，已停止加载；请恢复原路径后重试，应用不会创建空数据覆盖原资料";
inline constexpr char kOwnerMissingText[] = "账号数据归属标识缺失，已停止加载以保护数据";
inline constexpr char kOwnerMismatchText[] = "账号数据归属校验失败，已停止加载以保护数据";

inline constexpr std::size_t kQaSubjectMaxBytes = 128;

// The signed-in account id, or the account session's failure text.
using SignedInAccountId = std::function<std::expected<std::string, std::string>()>;

// QA build: the trimmed subject (required, at most 128 bytes, no control character) prefixed
// "qa:". Release build: a subject (even empty) is refused; the signed-in account is the key.
std::expected<std::string, std::string> resolve_profile_id(const std::optional<std::string>& qa_subject, bool qa_build,
                                                           const SignedInAccountId& signed_in_account_id);

// The folder of the space (it need not exist): "profiles/<id>" of the data home, or the checked
// custom location named by "profile-locations/<id>.txt".
std::expected<std::filesystem::path, std::string> locate_account_profile(const std::filesystem::path& data_home,
                                                                         const std::string& profile_id);

std::expected<void, std::string> verify_profile_owner(const std::filesystem::path& folder, const std::string& profile_id);

// The folder of the existing (owner-checked) or newly created space.
std::expected<std::filesystem::path, std::string> create_account_profile(const std::filesystem::path& data_home,
                                                                         const std::string& profile_id,
                                                                         platform::Keychain& keychain);

}  // namespace velmora::account_spaces
