#include "data_home/move.hpp"

#include "data_home/created_in_target.hpp"
#include "data_home/file_operations.hpp"
#include "data_home/home_records.hpp"
#include "data_home/layout.hpp"
#include "data_home/private_home.hpp"
#include "data_home/tree_copy.hpp"
#include "lib/atomic_file.hpp"
#include "lib/secure_random.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// The entries a data home is made of must be real folders and files in the target: the copy
// writes into them, and the program writes into some that the copy leaves out.
bool holds_linked_data_entries(const fs::path& target) {
  for (std::string_view name : data_entry_names()) {
    if (is_link(target / name)) return true;
  }
  return false;
}

constexpr std::string_view kChooseWritableFolderText = "请选择一个已存在且可写入的文件夹";

// A picked folder the move can take as given: absolute, since nothing may be resolved against the
// working folder, and free of NUL, where the system would end the path.
bool is_usable_path(const fs::path& path) {
  return path.is_absolute() && path.native().find('\0') == std::string::npos;
}

// Whether a new file can be made, written and flushed in `folder`: a probe file that is removed
// again. Access checks alone say yes for read-only file systems and for the system's own folders.
bool can_write_in(const fs::path& folder) {
  auto id = lib::random_hex_id();
  if (!id) return false;
  const fs::path probe = folder / (".pemblor-probe-" + *id);
  if (!lib::write_new_file(probe, "")) return false;
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

// The move makes its staging folder beside the target, and writes into the target when it is
// already there.
bool move_can_write(const fs::path& target) {
  if (!can_write_in(target.parent_path())) return false;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(target, ec);
  return !fs::is_directory(status) || can_write_in(target);
}

// Clears a place that is a data home without account data so the move can use it; data files
// and backup packages stay.
void clear_empty_data_home(const fs::path& folder) {
  remove_data_entries_keeping_data_files(folder);
  if (directory_is_empty(folder)) (void)remove_path_checked(folder);
}

std::unexpected<MoveFailure> fail(std::string text, MoveFailurePoint point) {
  return std::unexpected(MoveFailure{std::move(text), point});
}

// Steps that follow the start of the copy: any failure leaves the source as it was. `created`
// records what the move makes in the target, in the journal before anything is made there.
std::expected<void, std::string> copy_and_put_in_place(const fs::path& app_data_folder, const fs::path& source,
                                                       const fs::path& target, const fs::path& staging,
                                                       const MoveVerification& verify, CreatedInTarget& created) {
  if (auto copied = copy_data_tree(source, staging); !copied) return copied;
  if (auto marked = write_home_marker(staging); !marked) return marked;
  if (!is_data_home(staging)) return std::unexpected(std::string("复制后的数据校验失败"));

  const bool target_exists = path_exists(target);
  CreatedInTarget planned{!target_exists, {}};
  if (target_exists) planned.entries = entries_new_to(staging, target);
  if (auto noted = write_move_state(app_data_folder, {source, target, MoveStage::copied, planned}); !noted) {
    return noted;
  }
  created = planned;

  if (target_exists) {
    if (auto copied = copy_data_tree(staging, target); !copied) return copied;
    if (auto marked = write_home_marker(target); !marked) return marked;
    if (auto removed = remove_path_checked(staging); !removed) return removed;
  } else {
    std::error_code ec;
    fs::rename(staging, target, ec);
    if (ec) return std::unexpected(ec.message());
  }
  if (auto made = make_data_home_private(target); !made) return made;
  if (verify) {
    if (auto verified = verify(target); !verified) return verified;
  }
  return write_data_home_pointer(app_data_folder, target);
}

}  // namespace

std::expected<fs::path, std::string> plan_data_home(const fs::path& chosen_parent, const fs::path& current_data_home) {
  std::error_code ec;
  if (!is_usable_path(chosen_parent) || !fs::is_directory(chosen_parent, ec)) {
    return std::unexpected(std::string(kChooseWritableFolderText));
  }
  const fs::path parent = fs::canonical(chosen_parent, ec);
  if (ec) return std::unexpected("无法访问所选文件夹：" + ec.message());
  const fs::path target = parent.filename() == kDefaultHomeName ? parent : parent / kDefaultHomeName;
  if (lies_strictly_inside(target, canonical_or_given(current_data_home))) {
    return std::unexpected(std::string("新位置不能放在当前数据目录内部"));
  }
  if (!same_location(target, current_data_home) && !move_can_write(target)) {
    return std::unexpected(std::string(kChooseWritableFolderText));
  }
  return target;
}

std::expected<void, std::string> verify_moved_home_at_startup(const fs::path& target) {
  if (!is_data_home(target)) return std::unexpected(std::string("新位置数据校验失败"));
  return {};
}

std::expected<fs::path, MoveFailure> move_data_home(const fs::path& app_data_folder, const fs::path& source,
                                                    const fs::path& target, const MoveVerification& verify) {
  // A link in the target's place would make its destination the data home.
  if (is_link(target)) return fail(std::string(kUnsupportedEntryText), MoveFailurePoint::before_copy);
  if (path_exists(target) && is_data_home(target)) {
    if (holds_account_data(target)) {
      return fail("该位置已有Pemblor数据：" + target.string() + "\n请选择其他文件夹。", MoveFailurePoint::before_copy);
    }
    clear_empty_data_home(target);
  }
  if (holds_linked_data_entries(target)) {
    return fail(std::string(kUnsupportedEntryText), MoveFailurePoint::before_copy);
  }
  auto staging = staging_folder_path(target);
  if (!staging) return fail(std::move(staging.error()), MoveFailurePoint::before_copy);
  if (auto removed = remove_path_checked(*staging); !removed) {
    return fail(std::move(removed.error()), MoveFailurePoint::before_copy);
  }
  // Nothing is made in the target until the staging copy is complete.
  CreatedInTarget created;
  if (auto noted = write_move_state(app_data_folder, {source, target, MoveStage::copying, created}); !noted) {
    return fail(std::move(noted.error()), MoveFailurePoint::before_copy);
  }

  if (auto placed = copy_and_put_in_place(app_data_folder, source, target, *staging, verify, created); !placed) {
    cleanup_old_data_home(app_data_folder, source, target, *staging, created);
    return fail(std::move(placed.error()), MoveFailurePoint::after_copy);
  }

  if (auto noted = write_move_state(app_data_folder, {source, target, MoveStage::switched}); !noted) {
    // The journal still says "copied": with the pointer back on the source, the next start undoes
    // the move instead of deleting the source.
    (void)write_data_home_pointer(app_data_folder, source);
    return fail(std::move(noted.error()), MoveFailurePoint::after_switch);
  }
  (void)remove_old_data_home(app_data_folder, source);
  clear_move_state(app_data_folder);
  return canonical_or_given(target);
}

void cleanup_old_data_home(const fs::path& app_data_folder, const fs::path& keep, const fs::path& clear,
                           const fs::path& staging, const std::optional<CreatedInTarget>& created) {
  // The staging folder holds nothing but the move's own copy of the source.
  (void)remove_path_checked(staging);
  auto pointer = read_data_home_pointer(app_data_folder);
  const bool pointer_names_clear = pointer && pointer->has_value() && same_location(**pointer, clear);
  if (path_exists(clear) && !pointer_names_clear && !same_location(clear, keep)) {
    if (created) {
      remove_created_in_target(clear, *created);
    } else {
      clear_empty_data_home(clear);
    }
  }
  clear_move_state(app_data_folder);
}

std::expected<void, std::string> remove_old_data_home(const fs::path& app_data_folder, const fs::path& old_home) {
  if (same_location(old_home, app_data_folder)) {
    remove_data_entries(old_home);
    return {};
  }
  if (!path_exists(old_home)) return {};
  return remove_path_checked(old_home);
}

}  // namespace velmora::data_home
