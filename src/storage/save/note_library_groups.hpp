// The note library's groups as the snapshot's settings describe them (`settings.noteLibraryData`):
// the group ids, and for each note the group it belongs to (only groups that exist count). Used to
// keep note-group privacy consistent with the library on every save.
//
// Pure function; any thread.
#pragma once

#include <expected>
#include <map>
#include <set>
#include <string>

#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::save {

inline constexpr char kGroupsNotLoadedText[] = "便签分组信息尚未加载，未改变隐私保护";
inline constexpr char kGroupsInvalidText[] = "便签分组信息无效";
inline constexpr char kNoteGroupsInvalidText[] = "便签所属分组信息无效";

struct NoteLibraryGroups {
  std::set<std::string> groups;
  std::map<std::string, std::string> note_groups;  // note id -> group id
};

std::expected<NoteLibraryGroups, std::string> parse_note_library_groups(const snapshot::AppSnapshot& snapshot);

}  // namespace velmora::storage::save
