// What a move makes in its target, found before the copy into an existing target begins, and its
// removal when the move is undone: only those paths go, so the folders and files the target held
// before the move (a "Pemblor" folder of the user's own, say) stay as they were.
// Threading: any thread, while nothing else changes the folders involved.
#pragma once

#include <filesystem>
#include <vector>

#include "data_home/home_records.hpp"

namespace velmora::data_home {

// The paths, relative to `target`, that copy_data_tree from `copy` to `target` would create: an
// entry missing from the target is listed whole; a folder present in both is looked into; an
// entry the copy leaves out or that the target already has (a file, a link) is not listed.
std::vector<std::filesystem::path> entries_new_to(const std::filesystem::path& copy,
                                                  const std::filesystem::path& target);

// Removes what the record names (the target itself when the move made it), never a file that
// is_kept_in_removal names. Results of removals are ignored.
void remove_created_in_target(const std::filesystem::path& target, const CreatedInTarget& created);

}  // namespace velmora::data_home
