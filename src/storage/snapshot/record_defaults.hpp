// Defaults of the snapshot records: new ids, the current time as record text, and the default
// record of each kind (the values a reader gives absent keys, and the starting point of records the
// native side makes itself: first-run data, the privacy lock, the import of old data).
//
// Thread-safe: ids come from the operating system's random source, the time from the system clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <type_traits>

#include "lib/local_time.hpp"
#include "storage/snapshot/record_fields.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::snapshot {

// A random version 4 UUID: 36 lowercase characters, 8-4-4-4-12 hexadecimal digits with hyphens.
std::string new_record_id();

// Record times are RFC 3339 text in UTC: seconds, then a fraction of 3, 6 or 9 digits (the fewest
// that hold it exactly; none when zero), then "+00:00" (never "Z").
using lib::rfc3339_utc;
inline std::string now_text() { return lib::rfc3339_utc_now(); }

// Gives the fields whose default is a new id or the current time (their table's Fill) those values
// where `absent(place of the field)` is true; all time fields of the record get one text.
template <class Record, class Absent>
void fill_fresh(Record& out, Absent absent) {
  std::string now;
  std::size_t at = 0;
  each_field<Record>([&](const auto& f) {
    const std::size_t place = at++;
    if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(f)>::value_type, std::string>) {
      if (f.fill == Fill::Plain || !absent(place)) return;
      if (f.fill == Fill::NewId) {
        out.*f.member = new_record_id();
        return;
      }
      if (now.empty()) now = now_text();
      out.*f.member = now;
    }
  });
}

// A record of the plain defaults with a new id and the current time where its table says so.
template <class Record>
Record fresh_record() {
  Record r;
  fill_fresh(r, [](std::size_t) { return true; });
  return r;
}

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
