/*
 * Removes files and folders, waiting out busy errors, and writes small text files once their
 * parent folders exist. The checked removal passes its delete step to the retry loop as a
 * callback; the variant that spares data files walks folders itself and hands whatever it deletes
 * to the checked removal. The retry loop consults one global seam pointer, while the quiet tree
 * removal bypasses both the retries and the seam.
 */
#include "data_home/file_operations.hpp"

#include <thread>
#include <vector>

#include "data_home/copy_rules.hpp"
#include "data_home/layout.hpp"
#include "lib/atomic_file.hpp"
#include "lib/private_folder.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

// With a 40 ms step, a path that stays busy costs 40 x (1 + 2 + ... + 8) = 1440 ms before the
// caller gets the failure.
constexpr int kMaxAttempts = 8;
constexpr std::chrono::milliseconds kWaitStep{40};

const FileOperationSeam* g_seam = nullptr;

}  // namespace

ScopedFileOperationSeam::ScopedFileOperationSeam(FileOperationSeam seam) : seam_(std::move(seam)), previous_(g_seam) {
  // The global points into this object, so it must stay where it is until destroyed. Nested seams
  // must end in reverse order, because each destructor restores the pointer it found.
  g_seam = &seam_;
}

ScopedFileOperationSeam::~ScopedFileOperationSeam() { g_seam = previous_; }

std::expected<void, std::string> write_text_atomically(const fs::path& path, std::string_view text) {
  if (!path.has_parent_path()) return std::unexpected(std::string("数据路径无效"));
  if (auto created = lib::create_private_folders(path.parent_path()); !created) return created;
  return lib::write_text_atomically(path, text);
}

std::error_code retry_while_busy(const fs::path& path, const std::function<std::error_code()>& attempt) {
  std::error_code last;
  for (int k = 1; k <= kMaxAttempts; ++k) {
    const int injected = (g_seam != nullptr && g_seam->fail_attempt) ? g_seam->fail_attempt(path) : 0;
    last = injected != 0 ? std::error_code(injected, std::system_category()) : attempt();
    if (!last || !is_busy_error(last)) return last;
    const auto wait = kWaitStep * k;
    if (g_seam != nullptr && g_seam->wait) {
      g_seam->wait(wait);
    } else {
      std::this_thread::sleep_for(wait);
    }
  }
  return last;
}

std::expected<void, std::string> remove_path_checked(const fs::path& path) {
  std::error_code ec;
  // The link itself is examined, so a dangling link still counts as present and gets removed.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return {};
  const std::error_code failure = retry_while_busy(path, [&path] {
    // A failed attempt may already have deleted part of a folder; the next one carries on with
    // what is left.
    std::error_code error;
    fs::remove_all(path, error);
    return error;
  });
  if (failure) return std::unexpected(failure.message());
  return {};
}

void remove_data_entries(const fs::path& folder) {
  for (std::string_view name : data_entry_names()) (void)remove_path_checked(folder / name);
}

std::expected<void, std::string> remove_path_keeping_data_files(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) return {};
  // The name is tested before the type, so a folder with a kept name stays with all its contents.
  if (is_kept_in_removal(path.filename().string())) return {};
  if (ec || !fs::is_directory(status)) return remove_path_checked(path);

  // The listing is finished before anything is deleted, since changing a folder during iteration
  // may or may not show in the iterator.
  std::vector<fs::path> entries;
  fs::directory_iterator it(path, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  std::expected<void, std::string> first_failure;
  if (ec) first_failure = std::unexpected(ec.message());
  for (const fs::path& entry : entries) {
    auto removed = remove_path_keeping_data_files(entry);
    // `first_failure` converts to true while it holds no error, so only the first failure is
    // stored.
    if (!removed && first_failure) first_failure = std::move(removed);
  }
  // A folder that still holds kept entries ends here as a success.
  if (!first_failure || !directory_is_empty(path)) return first_failure;
  return remove_path_checked(path);
}

void remove_data_entries_keeping_data_files(const fs::path& folder) {
  for (std::string_view name : data_entry_names()) (void)remove_path_keeping_data_files(folder / name);
}

void remove_tree_quietly(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace velmora::data_home
