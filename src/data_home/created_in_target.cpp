/*
 * Works out which paths a copy would add to an existing target, and later removes just those paths
 * if the move is undone. The listing has to run before copying, since afterwards the new entries
 * would look as if they had always been there.
 */
#include "data_home/created_in_target.hpp"

#include "data_home/copy_rules.hpp"
#include "data_home/file_operations.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

// Links are not followed, so a dangling link still counts as present. A status that cannot be read
// differs from not_found, which keeps that entry off the removal list.
fs::file_type type_of(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type();
}

// Descends only where both sides hold a real folder. If the copy has a/x and a/y and the target
// has a/x, only a/y is recorded; without a folder a in the target, a alone is recorded and covers
// its contents.
void collect_new_entries(const fs::path& copy, const fs::path& target, const fs::path& relative,
                         std::vector<fs::path>& found) {
  std::error_code ec;
  for (fs::directory_iterator it(copy, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (is_skipped_in_copy(name.string())) continue;
    const fs::file_type there = type_of(target / name);
    if (there == fs::file_type::not_found) {
      found.push_back(relative / name);
    } else if (there == fs::file_type::directory && type_of(it->path()) == fs::file_type::directory) {
      collect_new_entries(it->path(), target / name, relative / name, found);
    }
  }
}

}  // namespace

std::vector<fs::path> entries_new_to(const fs::path& copy, const fs::path& target) {
  std::vector<fs::path> found;
  collect_new_entries(copy, target, fs::path(), found);
  return found;
}

void remove_created_in_target(const fs::path& target, const CreatedInTarget& created) {
  // A target the move made itself is removed as a whole, so the entry list is not consulted.
  if (created.target) {
    (void)remove_path_keeping_data_files(target);
    return;
  }
  for (const fs::path& entry : created.entries) (void)remove_path_keeping_data_files(target / entry);
}

}  // namespace velmora::data_home
