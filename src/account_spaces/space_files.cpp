/*
 * Small helpers under the marker handling: a file is read whole through a descriptor that is
 * closed on each way out, and text is trimmed as a view without copying.
 */
#include "account_spaces/space_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <system_error>


namespace velmora::account_spaces {

std::string_view trim_white_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  // For " ab\n" first is 1 and last is 2, so the length is 2. The view points into the caller's
  // text and must not outlive it.
  return text.substr(first, last - first + 1);
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::generic_category().message(errno));
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal interrupted the read before any data came, so it is simply repeated.
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return std::unexpected(std::generic_category().message(error));
    }
    // Zero means the end of the file; an empty file therefore gives an empty string, not an error.
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself instead of following it, which is what makes a
  // dangling link count as present.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace velmora::account_spaces
