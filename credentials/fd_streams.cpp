/*
 * Moves bytes through two raw descriptors, looping until the whole span is done and retrying calls
 * that a signal interrupted. A failed read is reported at once and may leave the span partly
 * filled. A failed write sets output_failed_, which turns every later write into a no-op.
 */
#include "credentials/fd_streams.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pemblor::credentials {
namespace {

bool is_pipe(int fd) {
  struct stat status {};
  // A descriptor that fstat cannot examine, such as a closed one, counts as not a pipe.
  return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

bool FdStreams::both_pipes() { return is_pipe(input_) && is_pipe(output_); }

bool FdStreams::read_exact(std::span<unsigned char> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::read(input_, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

void FdStreams::write_all(std::span<const unsigned char> bytes) {
  std::size_t done = 0;
  while (!output_failed_ && done < bytes.size()) {
    const ssize_t put = ::write(output_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      output_failed_ = true;
      return;
    }
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace pemblor::credentials
