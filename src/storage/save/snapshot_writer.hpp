// The snapshot writer: turns one snapshot into the contents of the account database, all or
// nothing. Besides copying records it keeps the user's data safe against a web UI that is out of
// date or incomplete: it refuses a snapshot older than the last backup restore, refuses an empty
// panel over stored to-dos, lists and notes, keeps the stored content of locked notes (and puts back locked notes
// the snapshot left out), refuses protected-looking content for notes that are not protected,
// keeps note-group privacy consistent with the note library and maintains the privacy
// configuration, and carries remarks and their images along repeat series. After a successful
// write it takes an automatic database copy when one is due.
// A to-do's link to a tag the snapshot lacks, or a tag whose name an earlier tag already has, is
// left out and counted rather than failing the save.
//
// Threading: the caller holds the account slot's lock for the whole call.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/save/privacy_hooks.hpp"
#include "storage/save/remark_inheritance.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

inline constexpr char kStaleSnapshotText[] = "备份已恢复，请重新加载当前内容后再编辑";
inline constexpr char kUnprotectedEnvelopeText[] = "不能导入缺少隐私锁配置的受保护内容";
inline constexpr char kPrivateEnvelopePrefix[] = "pemblor-private-v1:";
inline constexpr char kTimelinePrefix[] = "vm-timeline-v1:";

// What a successful save left out, for the caller's log (counts only, never ids or names).
struct SaveReport {
  std::size_t missing_images = 0;     // remark images whose source image no longer exists
  std::size_t unknown_tag_links = 0;  // links of to-dos to tags the snapshot does not carry
  std::size_t duplicate_tags = 0;     // tags not stored: an earlier tag has the same name
};

// The entry point of every save: settles note-group privacy, writes, then makes the automatic copy.
// A successful save adds what it left out to `report` (when given). Its commit
// leaves the write-ahead log as it is; the next commit past the log's threshold, or
// `checkpoint_after_save`, copies it into the database file.
StorageResult<void> store_snapshot(AccountStore& store, const snapshot::AppSnapshot& snapshot,
                                   const PrivacyHooks& hooks = no_privacy_lock(), SaveReport* report = nullptr);

// The checks, the protection pass, the privacy configuration and the write, inside a savepoint of
// its own. `newly_group_protected` holds the notes this save protected through their group.
StorageResult<void> write_snapshot(AccountStore& store, const snapshot::AppSnapshot& snapshot,
                                   const std::set<std::string>& newly_group_protected, const PrivacyHooks& hooks,
                                   SaveReport* report = nullptr);

// Copies the write-ahead log into the database file as far as no reader needs it (the copy a
// save's commit leaves out). Failures are of no account: the log stays and is copied later.
void checkpoint_after_save(AccountStore& store);

}  // namespace velmora::storage::save
