// The file operations the data home is built from: atomic small-file writes, removal with retries
// on busy files, and the test seam that injects busy failures and replaces the waits.
//
// Retry schedule (removal and file copy): at most eight attempts; after the k-th attempt fails as
// busy, wait 40 x k ms (the last wait also after the eighth failure); a failure that is not busy
// ends the attempts at once.
//
// Threading: the operations may run on any thread. The seam is for tests only: install it before
// and remove it after the operations under test run, never while another thread uses them.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace velmora::data_home {

// Writes `text` to `path` through a flushed temporary renamed over it (lib::write_text_atomically),
// creating the missing parent folders (0700) first. "数据路径无效" when the path has no parent.
std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text);

// Runs `attempt` under the retry schedule; returns the last failure, or none.
std::error_code retry_while_busy(const std::filesystem::path& path, const std::function<std::error_code()>& attempt);

// Removes a file, or a folder with everything in it, under the retry schedule. A missing path is
// success; the failure is the system's text for the last failure.
std::expected<void, std::string> remove_path_checked(const std::filesystem::path& path);

// Removes each data entry of `folder` (layout.hpp) with remove_path_checked, ignoring failures.
void remove_data_entries(const std::filesystem::path& folder);

// Removes a path like remove_path_checked but keeps every entry that is_kept_in_removal names, at
// any depth: without following links, a folder is emptied entry by entry and removed only when
// nothing is left in it, so a folder holding a kept file stays with it. Goes on after a failure
// and returns the first one.
std::expected<void, std::string> remove_path_keeping_data_files(const std::filesystem::path& path);

// remove_data_entries with remove_path_keeping_data_files: the clean-up of a place that stops
// being a data home without the user losing a data file or backup package kept there.
void remove_data_entries_keeping_data_files(const std::filesystem::path& folder);

// Removes a folder with everything in it, ignoring the result.
void remove_tree_quietly(const std::filesystem::path& folder);

struct FileOperationSeam {
  // Asked before every attempt at removing or copying `path`: a non-zero errno fails the attempt.
  std::function<int(const std::filesystem::path& path)> fail_attempt;
  // Replaces the wait between attempts.
  std::function<void(std::chrono::milliseconds)> wait;
};

// Installs a seam for its lifetime (tests only).
class ScopedFileOperationSeam {
 public:
  explicit ScopedFileOperationSeam(FileOperationSeam seam);
  ~ScopedFileOperationSeam();
  ScopedFileOperationSeam(const ScopedFileOperationSeam&) = delete;
  ScopedFileOperationSeam& operator=(const ScopedFileOperationSeam&) = delete;

 private:
  FileOperationSeam seam_;
  const FileOperationSeam* previous_;
};

}  // namespace velmora::data_home
