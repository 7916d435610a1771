/*
 * Picks the data home for a start from the records in the app data folder and, where these do not
 * settle it, from the folders around it. prepare_data_home first settles the journal of an
 * interrupted move, then reads the pointer and either checks the pointed home or chooses without
 * one. Both ways can turn to adopt_found_data_home, which acts only on a single candidate with
 * account data. Pointer and journal are the state shared between starts, so the order in which
 * they are written decides what a start after a crash finds.
 */
#include "data_home/resolve.hpp"

#include <cctype>
#include <vector>

#include "data_home/file_operations.hpp"
#include "data_home/home_records.hpp"
#include "data_home/layout.hpp"
#include "data_home/move.hpp"
#include "lib/private_folder.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

// Follows links, so a dangling link counts as absent, and so does a path whose query fails.
bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_hex_id(const std::string& name) {
  if (name.size() != 64) return false;
  for (unsigned char c : name) {
    if (!std::isxdigit(c)) return false;
  }
  return true;
}

bool is_known_home_name(const std::string& name) {
  return name == kDefaultHomeName || name == kOlderHomeName || name == kBundleIdentifier || name == kQaBundleIdentifier;
}

// Collects data homes in the order they are considered, each location once. A folder reached by
// two paths must not count twice, since adopt_found_data_home gives up when it sees more than one
// home with data.
class Candidates {
 public:
  explicit Candidates(fs::path excluded) : excluded_(std::move(excluded)) {}

  void consider(const fs::path& path) {
    if (!path_exists(path) || same_location(path, excluded_) || !is_data_home(path)) return;
    for (const fs::path& known : paths_) {
      if (same_location(path, known)) return;
    }
    paths_.push_back(path);
  }

  const std::vector<fs::path>& paths() const { return paths_; }

 private:
  fs::path excluded_;
  std::vector<fs::path> paths_;
};

// The folders directly in `parent`, in the order the file system gives them.
std::vector<fs::path> folders_in(const fs::path& parent) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // A separate error code, because the loop condition tests ec: one entry whose type cannot be
    // read is passed over instead of ending the listing.
    std::error_code type_error;
    if (it->is_directory(type_error)) folders.push_back(it->path());
  }
  return folders;
}

// Looks at the app data folder, then at the known names beside it, then at the other folders
// beside it, and last one level deeper. The passes overlap, and Candidates drops the repeats.
std::vector<fs::path> gather_candidates(const fs::path& app_data_folder, const fs::path& excluded) {
  Candidates candidates(excluded);
  candidates.consider(app_data_folder);
  if (app_data_folder.has_parent_path()) {
    const fs::path parent = app_data_folder.parent_path();
    for (std::string_view name : {kDefaultHomeName, kOlderHomeName, kBundleIdentifier, kQaBundleIdentifier}) {
      candidates.consider(parent / name);
    }
    const std::vector<fs::path> folders = folders_in(parent);
    for (const fs::path& folder : folders) {
      const std::string name = folder.filename().string();
      // Only a cheap preselection by name or by a telling file; consider still requires
      // is_data_home.
      if (is_known_home_name(name) || is_hex_id(name) || is_file(folder / kHomeMarkerName) ||
          is_file(folder / kDatabaseName)) {
        candidates.consider(folder);
      }
    }
    for (const fs::path& folder : folders) candidates.consider(folder / kOlderHomeName);
  }
  return candidates.paths();
}

// The marker comes first, so a home that cannot be marked never gets the pointer.
std::expected<void, std::string> mark_and_point(const fs::path& app_data_folder, const fs::path& home) {
  if (auto marked = write_home_marker(home); !marked) return marked;
  return write_data_home_pointer(app_data_folder, home);
}

// Finishes a move whose target is in place and named (or whose switch was recorded), else undoes it.
std::expected<void, std::string> settle_interrupted_move(const fs::path& app_data_folder) {
  const fs::path journal = app_data_folder / kMoveJournalFileName;
  if (!path_exists(journal)) return {};
  auto text = read_small_file(journal);
  // An unreadable or damaged journal stops the start: without it nothing tells which of the two
  // places is complete and which may be removed.
  if (!text) return std::unexpected("无法读取搬家状态：" + text.error().text);
  auto state = parse_move_state(*text);
  if (!state) return std::unexpected("搬家状态损坏：" + state.error());
  auto pointer = read_data_home_pointer(app_data_folder);
  if (!pointer) return std::unexpected(std::move(pointer.error()));

  const fs::path& from = state->from;
  const fs::path& to = state->to;
  const fs::path staging = to.has_parent_path() ? to.parent_path() / kStagingFolderName : to / kStagingFolderName;

  // While the copy was still running the target may be partial, so a "copying" move is never
  // finished, even when the pointer happens to name the target.
  const bool copy_complete = state->stage != MoveStage::copying;
  const bool pointer_names_to = pointer->has_value() && same_location(**pointer, to);
  // Covers a journal that recorded the switch while no pointer exists; the pointer is then written
  // again. A pointer naming some third place fits neither case, and the move is undone.
  const bool switched_without_pointer = !pointer->has_value() && state->stage == MoveStage::switched;
  if (copy_complete && is_data_home(to) && (pointer_names_to || switched_without_pointer)) {
    if (switched_without_pointer) {
      // Written before the old place is removed. On failure the journal is still there, so the
      // next start comes back to this step with both places intact.
      if (auto written = write_data_home_pointer(app_data_folder, to); !written) return written;
    }
    (void)remove_old_data_home(app_data_folder, from);
    (void)remove_path_checked(staging);
    // Cleared last: a crash during the removals leaves the journal, and the next start takes this
    // branch again.
    clear_move_state(app_data_folder);
    return {};
  }
  // Must precede the cleanup, which spares a place the pointer names: with the pointer still on
  // the target, the partial copy would stay. If this write fails, the target is kept for that same
  // reason.
  if (is_data_home(from)) (void)write_data_home_pointer(app_data_folder, from);
  cleanup_old_data_home(app_data_folder, from, to, staging, state->created);
  return {};
}

// A pointer-less start: data to find elsewhere, or a new default home.
std::expected<fs::path, std::string> choose_without_pointer(const fs::path& app_data_folder) {
  // Data directly in the app data folder is used where it lies, without a move or a search.
  if (is_data_home(app_data_folder)) {
    if (auto marked = mark_and_point(app_data_folder, app_data_folder); !marked) {
      return std::unexpected(std::move(marked.error()));
    }
    return app_data_folder;
  }
  const fs::path default_home = default_data_folder(app_data_folder);
  auto found = adopt_found_data_home(app_data_folder, default_home);
  if (!found) return std::unexpected(std::move(found.error()));
  if (found->has_value()) return **found;
  // Reached when the search found no home with data, or several. The default folder may exist
  // already, as it was excluded from that search.
  if (auto created = lib::create_private_folders(default_home); !created) {
    return std::unexpected(std::move(created.error()));
  }
  if (auto marked = mark_and_point(app_data_folder, default_home); !marked) {
    return std::unexpected(std::move(marked.error()));
  }
  return default_home;
}

// A pointed home that fails the check is an error, not a reason to choose another, which would
// start the program on different data. One without account data is kept unless the search finds a
// single home that has some.
std::expected<fs::path, std::string> choose_pointed_home(const fs::path& app_data_folder, const fs::path& pointed) {
  if (!is_data_home(pointed)) {
    return std::unexpected("自定义保存位置不可访问或校验失败，已停止加载：" + pointed.string());
  }
  if (!holds_account_data(pointed)) {
    auto found = adopt_found_data_home(app_data_folder, pointed);
    if (!found) return std::unexpected(std::move(found.error()));
    if (found->has_value()) return **found;
  }
  (void)write_home_marker(pointed);
  return pointed;
}

}  // namespace

std::expected<fs::path, std::string> adopt_data_home(const fs::path& app_data_folder, const fs::path& folder) {
  if (!is_data_home(folder)) return std::unexpected(std::string("所选位置不是Pemblor数据目录"));
  if (auto marked = mark_and_point(app_data_folder, folder); !marked) return std::unexpected(std::move(marked.error()));
  return canonical_or_given(folder);
}

std::expected<std::optional<fs::path>, std::string> adopt_found_data_home(const fs::path& app_data_folder,
                                                                          const fs::path& excluded) {
  std::vector<fs::path> with_data;
  for (const fs::path& candidate : gather_candidates(app_data_folder, excluded)) {
    if (holds_account_data(candidate)) with_data.push_back(candidate);
  }
  // With two homes holding data there is no rule to prefer one, so neither is touched and the
  // caller goes on as if nothing was found.
  if (with_data.size() != 1) return std::optional<fs::path>{};
  const fs::path& source = with_data.front();
  const fs::path default_home = default_data_folder(app_data_folder);

  auto adopt = [&](const fs::path& folder) -> std::expected<std::optional<fs::path>, std::string> {
    auto adopted = adopt_data_home(app_data_folder, folder);
    if (!adopted) return std::unexpected(std::move(adopted.error()));
    return std::optional<fs::path>{*adopted};
  };

  // Possible when the excluded place is a pointed home elsewhere: the data already lies in the
  // default place and needs no move.
  if (same_location(source, default_home)) return adopt(source);
  // Reached when the default place was the excluded one. Its own account data wins, and the source
  // stays where it is instead of being copied over it.
  if (path_exists(default_home) && holds_account_data(default_home)) return adopt(default_home);
  std::error_code ec;
  // The move gets the real folder, not a link to it; when it cannot be resolved, the data is
  // adopted in place.
  const fs::path canonical_source = fs::canonical(source, ec);
  if (ec) return adopt(source);
  if (same_location(canonical_source, default_home)) return std::optional<fs::path>{canonical_source};
  auto moved = move_data_home(app_data_folder, canonical_source, default_home, verify_moved_home_at_startup);
  if (moved) return std::optional<fs::path>{*moved};
  // The data stays where it was found and becomes the chosen home.
  return adopt(source);
}

std::expected<fs::path, std::string> prepare_data_home(const fs::path& app_data_folder) {
  if (auto created = lib::create_private_folders(app_data_folder); !created) {
    return std::unexpected(std::move(created.error()));
  }
  // Comes before the pointer is read, because settling a move may rewrite the pointer.
  if (auto settled = settle_interrupted_move(app_data_folder); !settled) {
    return std::unexpected(std::move(settled.error()));
  }
  auto pointer = read_data_home_pointer(app_data_folder);
  if (!pointer) return std::unexpected(std::move(pointer.error()));
  // An unreadable pointer has already returned as an error above; only a missing one leads to the
  // search and a possible new home.
  if (pointer->has_value()) return choose_pointed_home(app_data_folder, **pointer);
  return choose_without_pointer(app_data_folder);
}

std::expected<fs::path, std::string> resolve_data_home(const fs::path& app_data_folder) {
  auto home = prepare_data_home(app_data_folder);
  if (!home) return std::unexpected("无法确定数据保存位置：" + home.error());
  return home;
}

}  // namespace velmora::data_home
