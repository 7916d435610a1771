// Handing the account's snapshot to a window: the body of the `load_snapshot` command and its two
// parts that need no database.
//
// `load_snapshot_for_window` takes the store through the write guard (no mounted account data
// space, a pending restore or an unusable lock refuse with the guard's text and read nothing),
// loads the snapshot with the privacy status under that lock, releases it, and withholds protected
// note content from every window but "main" and "export". The privacy status is the neutral one
// (nothing configured, nothing protected or unlocked) until the account's privacy lock exists.
//
// Threading: any thread; the account slot's lock is held only while the database is read.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "storage/database/account_slot.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::load {

// The privacy status of a data space without a privacy lock: its eleven keys at their neutral
// values (`idleMinutes` 3, the default idle time).
snapshot::Json neutral_privacy_status();

// For windows that may not see protected notes: every protected note is delivered locked, with
// empty content, no edit token and no tags; its title and other fields stay.
void withhold_protected_notes(snapshot::AppSnapshot& data);

// The snapshot for the window labelled `window_label` as the JSON text of the snapshot writer (with
// the `privacy` member), or the refusal or display text of the failure.
std::expected<snapshot::Json, std::string> load_snapshot_for_window(GuardedAccountSlot& account,
                                                                     std::string_view window_label);

}  // namespace velmora::storage::load
