/*
 * Writes a text in full or reports which step failed. The two-argument atomic writer only picks a
 * random temporary name and hands over to the three-argument one, which has write_new_file create
 * and flush the sibling, renames it over the target and then flushes the folder. That order
 * matters, and errno is copied before any cleanup call that could overwrite it.
 */
#include "lib/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/uuid.hpp"

namespace velmora::lib {
namespace {

std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// A single write may take fewer bytes than asked, so the loop drops the written prefix and goes on
// with the rest. A call interrupted by a signal is repeated. On false, errno still belongs to the
// failed write, and write_new_file relies on that.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(failure("cannot create", path, errno));
  // The umask may only take bits away; setting the mode again makes it exactly 0600.
  bool written = ::fchmod(fd, 0600) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  // The && chain above stops at its first failure, so errno is that step's. It is read here
  // because close and unlink may change it.
  int error = written ? 0 : errno;
  // A close error counts only when all went well before, so the first error is the one reported.
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(path.c_str());
    return std::unexpected(failure("cannot write", path, error));
  }
  return {};
}

std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text) {
  auto id = new_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  const std::string name = path.has_filename() ? path.filename().string() : std::string("data");
  return write_text_atomically(path, text, ".tmp-" + name + "-" + *id);
}

std::expected<void, std::string> write_text_atomically(const std::filesystem::path& path, std::string_view text,
                                                       std::string_view temporary_name) {
  // A bare name such as "state.json" has an empty parent path, so "." stands in for the current
  // folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::filesystem::path temp = folder / temporary_name;

  // The data is on disk before the rename makes it the target's content.
  if (auto written = write_new_file(temp, text); !written) return written;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(failure("cannot replace", path, error));
  }

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return std::unexpected(failure("cannot open folder", folder, errno));
  const int synced = ::fsync(dir);
  const int error = errno;
  ::close(dir);
  // Some file systems cannot flush a folder (EINVAL); the rename is then as durable as it gets.
  if (synced != 0 && error != EINVAL) return std::unexpected(failure("cannot flush folder", folder, error));
  return {};
}

}  // namespace velmora::lib
