// Defaults of the snapshot records: new ids, the current time as record text, and the default
// record of each kind (the values a reader gives absent keys, and the starting point of records the
// native side makes itself: first-run data, the privacy lock, the import of old data).
//
// Thread-safe: ids come from the operating system's random source, the time from the system clock.
#pragma once

#include <chrono>
#include <string>

#include "lib/local_time.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

// A random version 4 UUID: 36 lowercase characters, 8-4-4-4-12 hexadecimal digits with hyphens.
std::string new_record_id();

// Record times are RFC 3339 text in UTC: seconds, then a fraction of 3, 6 or 9 digits (the fewest
// that hold it exactly; none when zero), then "+00:00" (never "Z").
using lib::rfc3339_utc;
inline std::string now_text() { return lib::rfc3339_utc_now(); }

// Each makes a new id and uses one "now" text for all its time fields (the to-do: `createdAt` only;
// its `updatedAt` stays none). The tag has no time fields.
TodoRecord default_todo_record();
CategoryRecord default_category_record();
NoteRecord default_note_record();
TagRecord default_tag_color();  // the default tag: new id, empty name, "#E8734A", sort order 0
TodoTemplate default_todo_template();
QuickAddPreset default_quick_add_preset();
SavedFilter default_saved_filter();
AdvancedReminder default_advanced_reminder();

}  // namespace velmora::storage::snapshot
