// Moving the data home while the program runs. The account database is closed for the move: a
// placeholder store in "relocate-hold-locked" of the app data folder takes the account slot (so
// every write is refused with the account-locked text while the data is copied), the data home is
// moved, and afterwards the placeholder of "session-locked" in the home now in use takes over and
// the account that was mounted before is mounted again from there, after a successful move from
// the new home, after a failed one from the old.
//
// Threading: the command thread. The account slot's lock is held only while swapping stores and
// while the privacy status is sent; the copy runs without it.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>

#include "account_spaces/activation.hpp"
#include "app_state/app_state.hpp"

namespace velmora::data_home_commands {

inline constexpr char kSafetyBackupFailedText[] = "更改位置前安全备份失败：";
inline constexpr char kCurrentHomeUnreadableText[] = "无法读取当前保存位置：";
inline constexpr char kTargetNotDataHomeText[] = "新位置缺少Pemblor数据";
inline constexpr char kTargetCheckFailedText[] = "新位置数据校验失败";
inline constexpr char kMoveFailedKeptOldText[] = "更改保存位置失败，仍使用原目录：";
inline constexpr char kReopenOldFailedText[] = "。已尝试继续使用原位置，但未能重新打开数据：";
inline constexpr char kReopenNewFailedPrefix[] = "保存位置已改为 ";
inline constexpr char kReopenNewFailedMiddle[] = "，但重新打开数据失败，请重启Pemblor。";

struct MigrationContext {
  app_state::AppState& state;
  // The keychain, the unclean-exit flag and the recording check; its `session_locked_folder` is
  // pointed at the new home's folder once the move is done.
  account_spaces::AccountSpaceServices& services;
  // Sends the current privacy status to every window; called with the write guard held. Empty:
  // nothing is sent.
  std::function<void()> emit_privacy_status;
  // How long the closed database is left alone before its files are read.
  std::chrono::milliseconds settle_delay{200};
};

// The data home now in use as display text, or the error text. A failed move whose data was
// reopened at the old place replies its failure text as the error.
std::expected<std::string, std::string> migrate_data_directory(const MigrationContext& context,
                                                               const std::string& parent_directory);

}  // namespace velmora::data_home_commands
