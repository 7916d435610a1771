// The move of a data home to another place: copy into a staging folder beside the target, verify,
// put the copy in place, switch the pointer, delete the old place. The journal in the app data
// folder records how far the move got so that the next start finishes or undoes an interrupted
// move (resolve.hpp). Shared by the start-up adoption of found data and by the move command.
// Threading: runs on one thread while nothing else writes the data homes involved, the pointer or
// the journal. None of these operations logs.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data_home/home_records.hpp"

namespace velmora::data_home {

// The target of a move to the folder the user picked: the canonical picked folder when it is
// named "Pemblor", else "Pemblor" inside it. Fails with "请选择一个已存在且可写入的文件夹" when the
// picked path is not absolute, holds a NUL or is not an existing folder, and when a probe file
// cannot be made where the move writes (beside the target, and in it when it is a folder already);
// fails too when the folder cannot be made canonical or the target lies inside the current data
// home. Being the current home is allowed, and then nothing is probed.
std::expected<std::filesystem::path, std::string> plan_data_home(const std::filesystem::path& chosen_parent,
                                                                 const std::filesystem::path& current_data_home);

// Where a failed move stopped, for the caller's failure policy.
enum class MoveFailurePoint {
  before_copy,   // nothing was changed
  after_copy,    // the copy had begun; the target and staging folder were cleaned up
  after_switch,  // the journal could not record the switch; the pointer was set back to the source
};

struct MoveFailure {
  std::string text;
  MoveFailurePoint point = MoveFailurePoint::before_copy;
};

// The caller's check of the target after the copy is in place and before the pointer switches.
using MoveVerification = std::function<std::expected<void, std::string>(const std::filesystem::path& target)>;

// The start-up verification: the target must be a data home, else "新位置数据校验失败".
std::expected<void, std::string> verify_moved_home_at_startup(const std::filesystem::path& target);

// Moves the data home `source` to `target`; returns the new home (canonical when possible). A
// target that is a link, or that holds a link in the place of one of its data entries, is refused
// before anything is changed, with kUnsupportedEntryText (tree_copy.hpp). The target and what the
// move puts in it are made private (private_home.hpp).
std::expected<std::filesystem::path, MoveFailure> move_data_home(const std::filesystem::path& app_data_folder,
                                                                 const std::filesystem::path& source,
                                                                 const std::filesystem::path& target,
                                                                 const MoveVerification& verify);

// After a failed or undone move: removes the staging folder and, unless the pointer names it or it
// is the place to keep, what the move made in the place to clear (`created`, the record of the
// journal). Without that record (a journal of an older version) the data entries of the place go
// instead, and the place itself when nothing else is left in it. Files that is_kept_in_removal
// names are never removed, nor the folders holding them. Then clears the journal. Results of
// removals are ignored.
void cleanup_old_data_home(const std::filesystem::path& app_data_folder, const std::filesystem::path& keep,
                           const std::filesystem::path& clear, const std::filesystem::path& staging,
                           const std::optional<CreatedInTarget>& created);

// Removes the old home after a finished move: only its data entries when it is the app data folder
// (whose pointer and journal must survive), otherwise the whole folder.
std::expected<void, std::string> remove_old_data_home(const std::filesystem::path& app_data_folder,
                                                      const std::filesystem::path& old_home);

}  // namespace velmora::data_home
