#include "account_spaces/markers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "account_spaces/space_files.hpp"
#include "lib/uuid.hpp"

namespace velmora::account_spaces {
namespace {

std::string system_text(int error) { return std::generic_category().message(error); }

// Creates `path` exclusively with `value`, flushed to disk.
std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view value) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(system_text(errno));
  std::size_t written = 0;
  while (written < value.size()) {
    const ssize_t step = ::write(fd, value.data() + written, value.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(system_text(error));
    }
    written += static_cast<std::size_t>(step);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  if (::close(fd) != 0) return std::unexpected(system_text(errno));
  return {};
}

}  // namespace

std::expected<void, std::string> write_account_marker(const std::filesystem::path& path, std::string_view value) {
  if (path_exists(path)) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(std::string(kMarkerUnreadableText));
    if (trim_white_space(*text) == trim_white_space(value)) return {};
    return std::unexpected(std::string(kMarkerConflictText));
  }
  const auto folder = path.parent_path();
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::unexpected(std::string(kMarkerPathInvalidText));
  auto id = lib::new_uuid_v4();
  if (!id) return std::unexpected(id.error());
  const auto temporary = folder / (".marker-" + *id);
  if (auto written = write_new_file(temporary, value); !written) {
    ::unlink(temporary.c_str());
    return written;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(system_text(error));
  }
  return {};
}

}  // namespace velmora::account_spaces
