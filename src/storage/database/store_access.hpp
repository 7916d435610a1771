// Access to the account slot: `lock_store` takes its lock for any use;
// `lock_store_for_write`, the write guard, also refuses while no account data space is mounted or
// while a backup restore is pending (the marker `migration-pending.sealed` in the slot's folder,
// looked for on every call). A refusal changes nothing and leaves the lock free. The texts are
// the replies of the commands that call them.
//
// Threading: any thread; waiting for the lock has no time-out.
#pragma once

#include <expected>
#include <string>

#include "storage/database/account_slot.hpp"

namespace velmora::storage {

inline constexpr char kStoreUnavailableText[] = "数据存储暂时不可用";
inline constexpr char kAccountDataLockedText[] = "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间";
inline constexpr char kRestorePendingText[] = "备份恢复尚未完成，请重启Pemblor完成自动回退，暂时不要继续编辑";

std::expected<AccountSlotGuard, std::string> lock_store(GuardedAccountSlot& slot);
std::expected<AccountSlotGuard, std::string> lock_store_for_write(GuardedAccountSlot& slot);

}  // namespace velmora::storage
