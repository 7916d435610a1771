/*
 * Collects group ids and note memberships from the settings JSON in two passes, groups first,
 * because the second pass accepts only ids found by the first. A missing or mistyped container
 * fails the whole parse, while a malformed entry inside one is skipped.
 */
#include "storage/save/note_library_groups.hpp"

namespace velmora::storage::save {

std::expected<NoteLibraryGroups, std::string> parse_note_library_groups(const snapshot::AppSnapshot& snapshot) {
  const auto& settings = snapshot.settings;
  if (!settings.is_object()) return std::unexpected(std::string(kGroupsNotLoadedText));
  const auto library = settings.find("noteLibraryData");
  if (library == settings.end() || !library->is_object()) return std::unexpected(std::string(kGroupsNotLoadedText));

  NoteLibraryGroups out;
  const auto groups = library->find("groups");
  // An empty array passes and simply means that there are no groups.
  if (groups == library->end() || !groups->is_array()) return std::unexpected(std::string(kGroupsInvalidText));
  for (const auto& group : *groups) {
    if (!group.is_object()) continue;
    const auto id = group.find("id");
    if (id != group.end() && id->is_string()) out.groups.insert(id->get<std::string>());
  }
  const auto notes = library->find("notes");
  if (notes == library->end() || !notes->is_array()) return std::unexpected(std::string(kNoteGroupsInvalidText));
  for (const auto& note : *notes) {
    if (!note.is_object()) continue;
    const auto id = note.find("id");
    const auto group = note.find("groupId");
    if (id == note.end() || group == note.end() || !id->is_string() || !group->is_string()) continue;
    // With only group `a` known, a note pointing to `b` gets no entry, as if it were ungrouped.
    if (!out.groups.contains(group->get<std::string>())) continue;
    // For a note listed twice, the last entry with a known group wins.
    out.note_groups[id->get<std::string>()] = group->get<std::string>();
  }
  return out;
}

}  // namespace velmora::storage::save
