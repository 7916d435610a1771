/*
 * Copies a folder tree depth first, one file at a time, and stops at the first failure without
 * undoing what is already written. copy_data_tree checkpoints the databases and then starts
 * copy_folder, which calls itself for subfolders and runs copy_file_once under the busy retry for
 * files. Bytes go through the kernel's copy call, or through a read and write loop where that call
 * does not apply.
 */
#include "data_home/tree_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "data_home/copy_rules.hpp"
#include "data_home/database_checkpoint.hpp"
#include "data_home/file_operations.hpp"
#include "lib/private_folder.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

// Call it before anything else can change errno. In the returns of copy_file_once the value is
// built before the destructors close the descriptors.
std::error_code last_error() { return {errno, std::system_category()}; }

// Sole owner of a descriptor; a copy would close the same number twice. release leaves -1, which
// the destructor skips.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::error_code copy_bytes_by_reading(int in, int out) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // write may take less than asked: of 65536 bytes read it may take 40000, and the next pass
    // writes the other 25536 from that offset.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      done += put;
    }
  }
}

std::error_code copy_bytes(int in, int out) {
  // The kernel copies without a round trip through user space where it can (same file system).
  bool copied_any = false;
  for (;;) {
    // Null offsets make the call use and advance both file positions, so each pass continues the
    // last. At 1 GiB a call, a 2.5 GiB file needs at least three calls, then one returning 0.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return {};
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (errno == EINTR) continue;
    // These errors mean the call cannot serve this pair of files, which shows before the first
    // byte; later on they are reported as failures.
    if (!copied_any && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      return copy_bytes_by_reading(in, out);
    }
    return last_error();
  }
}

std::error_code copy_file_once(const fs::path& from, const fs::path& to) {
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) return last_error();
  // A file already in the destination is written in place: never through a link, and private.
  FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.get() < 0) return last_error();
  // The mode given to open applies only to a new file and is cut by the umask; this sets it on an
  // existing file too.
  if (::fchmod(out.get(), 0600) != 0) return last_error();
  if (auto error = copy_bytes(in.get(), out.get())) return error;
  if (::fsync(out.get()) != 0) return last_error();
  // Closed by hand to see its error; release first keeps the destructor from closing it again.
  if (::close(out.release()) != 0) return last_error();
  return {};
}

bool is_link(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

std::expected<void, std::string> copy_folder(const fs::path& source, const fs::path& destination) {
  // The destination may already hold folders (a target of the user's own): they must be real ones.
  if (is_link(destination)) return std::unexpected(std::string(kUnsupportedEntryText));
  if (auto made = lib::make_private_folder(destination); !made) return made;
  std::error_code ec;
  fs::directory_iterator it(source, ec);
  if (ec) return std::unexpected(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(ec.message());
    const fs::path from = it->path();
    const std::string name = from.filename().string();
    // Tested before the type, so a link under a skipped name does not stop the copy.
    if (is_skipped_in_copy(name)) continue;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return std::unexpected(ec.message());
    const fs::path to = destination / from.filename();
    if (fs::is_directory(status)) {
      if (auto copied = copy_folder(from, to); !copied) return copied;
      continue;
    }
    if (!fs::is_regular_file(status)) return std::unexpected(std::string(kUnsupportedEntryText));
    const std::error_code failure = retry_while_busy(from, [&] { return copy_file_once(from, to); });
    // O_NOFOLLOW reports a link as ELOOP; the second test confirms that it stands in the
    // destination.
    if (failure.value() == ELOOP && is_link(to)) return std::unexpected(std::string(kUnsupportedEntryText));
    // Every file counts: the source is deleted once the move finishes, so a file left out here
    // would be lost, whatever its name.
    if (failure) return std::unexpected("无法复制 " + from.string() + "：" + failure.message());
  }
  // A failed increment turns the iterator into the end iterator and so ends the loop. Without this
  // test a folder listed only in part would count as copied, and its source would later be
  // deleted.
  if (ec) return std::unexpected(ec.message());
  return {};
}

}  // namespace

// The checkpoint works on the source and comes first; when it fails, nothing has been written to
// the destination.
std::expected<void, std::string> copy_data_tree(const fs::path& source, const fs::path& destination) {
  if (auto merged = checkpoint_databases_in_tree(source); !merged) return merged;
  return copy_folder(source, destination);
}

}  // namespace velmora::data_home
