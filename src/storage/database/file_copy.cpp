/*
 * Copies a file by filling a temporary sibling, finishing it through a descriptor and renaming it
 * over the target, so the target's name leads to either the old file or the complete new one.
 * copy_file_atomically picks a random sibling name and hands over to copy_file_through_sibling,
 * which runs finish_copy before the rename and flush_folder after it. Renaming before the flush
 * could leave the target's name on data that a power loss then takes away.
 */
#include "storage/database/file_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "lib/secure_random.hpp"

namespace velmora::storage {
namespace {

std::string system_text(int error) { return std::strerror(error); }

// Makes the copy private (it was made with the source's mode), gives it the source's modification
// time (when asked) and forces it to stable storage.
std::expected<void, std::string> finish_copy(const std::filesystem::path& source, const std::filesystem::path& copy,
                                             bool keep_modified_time) {
  // O_NOFOLLOW makes the open fail when a link stands at the copy's name, so the mode and time
  // never land on another file.
  const int fd = ::open(copy.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_text(errno));
  if (::fchmod(fd, 0600) != 0) {
    // close() may overwrite errno, so the cause is saved first.
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  if (keep_modified_time) {
    struct stat st{};
    if (::stat(source.c_str(), &st) != 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(system_text(error));
    }
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(fd, times) != 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(system_text(error));
    }
  }
  // Comes after the mode and time changes so that one flush covers them together with the data.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  if (::close(fd) != 0) return std::unexpected(system_text(errno));
  return {};
}

// A rename changes the folder, not the file, so the folder needs a flush of its own for the new
// name to outlast a power loss.
void flush_folder(const std::filesystem::path& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);  // best effort: some file systems cannot flush a folder
  ::close(dir);
}

}  // namespace

std::expected<void, std::string> copy_file_through_sibling(const std::filesystem::path& source,
                                                           const std::filesystem::path& target,
                                                           const std::string& sibling_name,
                                                           bool keep_modified_time) {
  // A bare name such as "a.db" has an empty parent path; "." keeps the sibling in the target's
  // folder, hence on one file system, as rename() requires.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::filesystem::path sibling = folder / sibling_name;
  std::error_code ec;
  // With `none`, an existing file at the sibling's name is an error and is not overwritten.
  std::filesystem::copy_file(source, sibling, std::filesystem::copy_options::none, ec);
  std::expected<void, std::string> done;
  if (ec) {
    done = std::unexpected(ec.message());
  } else {
    done = finish_copy(source, sibling, keep_modified_time);
    if (done && ::rename(sibling.c_str(), target.c_str()) != 0) done = std::unexpected(system_text(errno));
  }
  if (!done) {
    std::filesystem::remove(sibling, ec);  // a failed removal is ignored: the target is untouched either way
    return done;
  }
  flush_folder(folder);
  return {};
}

std::expected<void, std::string> copy_file_atomically(const std::filesystem::path& source,
                                                      const std::filesystem::path& target) {
  auto id = lib::random_hex_id(16);
  if (!id) return std::unexpected(std::move(id.error()));
  return copy_file_through_sibling(source, target, ".tmp-" + target.filename().string() + "-" + *id, false);
}

// Gives 15 characters, such as 20240305-140709, so two calls within one second return the same
// text.
std::string local_time_stamp(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return std::string(text, length);
}

}  // namespace velmora::storage
