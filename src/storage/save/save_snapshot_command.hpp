// The `save_snapshot` command: takes the account database for writing, stores the snapshot with the
// snapshot writer, tells every window the privacy status after a successful save while any note or
// note group is protected, and on failure logs "storage.save_failed" (never the error's own text)
// and replies with the error's display text.
//
// Threading: runs on the asynchronous runtime, registered so that saves take effect in the order
// they arrived (a large document sent first is not overtaken by a small one sent after it); the
// account slot's lock is held from the write guard to the reply, so saves never interleave with
// each other or other database users. After a
// successful save a blocking task takes the lock once more to copy the write-ahead log into the
// database file (in place when there is no runtime).
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "app_state/app_state.hpp"
#include "commands/app_handle.hpp"
#include "commands/command_table.hpp"
#include "storage/save/privacy_config.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

inline constexpr char kSaveFailedEvent[] = "storage.save_failed";
// A save skipped remark images that no longer exist (the context holds only their number).
inline constexpr char kRemarkImageMissingEvent[] = "storage.remark_image_missing";
// A save left out links of to-dos to tags the snapshot does not carry (the context holds only their
// number).
inline constexpr char kUnknownTagLinksEvent[] = "storage.unknown_tag_links_skipped";
// A save left out tags whose name an earlier tag of the snapshot already has (only their number).
inline constexpr char kDuplicateTagsEvent[] = "storage.duplicate_tags_skipped";
inline constexpr char kPrivacyChangedEvent[] = "privacy-changed";

commands::VoidResult save_snapshot(snapshot::AppSnapshot snapshot, std::shared_ptr<app_state::AppState> state,
                                   commands::AppHandle app);

// The privacy status as far as the stored configuration tells it: no note is open and no group
// unlocked while the privacy lock is not running.
nlohmann::json privacy_status_of(const PrivacyLockConfig& config);

}  // namespace velmora::storage::save
