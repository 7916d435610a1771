// The data-space commands: activating the signed-in account's space (or telling the page that the
// legacy local data or a QA build's data waits to be claimed), deactivating it on sign-out, and
// the scope of the mounted space. The bodies take the signed-in account id as a function so that
// they do not depend on how the account session is kept. The parts of other subsystems they wait
// on (the recording check, closing the auxiliary windows, finding a QA build's data) are seams in
// `AccountSpaceServices`; an empty seam does nothing.
//
// Threading: the command thread (synchronous commands); the slot's lock is held only to read or
// replace the slot.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "account_spaces/profile_folders.hpp"
#include "app_state/app_state.hpp"
#include "platform/keychain.hpp"
#include "storage/database/store_queries.hpp"

namespace velmora::account_spaces {

inline constexpr char kLegacyOwnerUnreadableText[] = "旧数据归属状态不可读，已停止恢复以保护数据";
inline constexpr char kLegacyClaimUnreadableText[] = "旧数据认领状态不可读，已停止加载以保护数据";
inline constexpr char kLegacyOwnerConflictText[] = "旧数据归属冲突，已停止加载以保护数据";
inline constexpr char kScopeNotMountedText[] = "账号数据空间尚未挂载";

// The managed state the commands need beside AppState.
struct AccountSpaceServices {
  std::shared_ptr<platform::Keychain> keychain;
  std::filesystem::path session_locked_folder;
  bool previous_exit_unclean = false;
  bool qa_build = false;  // normally is_qa_build()
  // Refuses (with its text) while a recording is starting, running or being saved.
  std::function<std::expected<void, std::string>()> ensure_no_recording_active;
  std::function<void()> close_auxiliary_windows;
  // A QA build's data space that would be merged into this one: its counts, none, or an error.
  std::function<std::expected<std::optional<storage::UserDataCounts>, std::string>(const std::filesystem::path& data_home)>
      locate_qa_legacy_data;
};

enum class ActivationStatus { Ready, ClaimRequired, QaMigrationRequired };

struct AccountDataActivation {
  ActivationStatus status = ActivationStatus::Ready;
  storage::UserDataCounts counts;
};

// {"status", "todoCount", "noteCount", "attachmentCount"}.
nlohmann::ordered_json activation_json(const AccountDataActivation& activation);

std::expected<AccountDataActivation, std::string> account_data_status(app_state::AppState& state,
                                                                      const AccountSpaceServices& services);

std::expected<AccountDataActivation, std::string> activate_account_data(app_state::AppState& state,
                                                                        const AccountSpaceServices& services,
                                                                        const std::optional<std::string>& qa_subject,
                                                                        const SignedInAccountId& signed_in_account_id);

std::expected<void, std::string> deactivate_account_data(app_state::AppState& state,
                                                         const AccountSpaceServices& services);

// The mounted profile id, or the write guard's refusal.
std::expected<std::string, std::string> account_data_scope(app_state::AppState& state);

}  // namespace velmora::account_spaces
