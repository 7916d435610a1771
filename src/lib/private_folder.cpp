#include "lib/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velmora::lib {
namespace {

constexpr mode_t kPrivateMode = 0700;

bool is_folder(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string failure(const std::filesystem::path& path, int error) {
  return path.string() + ": " + std::strerror(error);
}

}  // namespace

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return std::unexpected(std::string("empty folder path"));
  if (is_folder(folder)) return {};
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (part.empty() || part == "/" || is_folder(partial)) continue;
    if (::mkdir(partial.c_str(), kPrivateMode) != 0) {
      const int error = errno;
      // Another thread or process may have created it in the meantime.
      if (error == EEXIST && is_folder(partial)) continue;
      return std::unexpected(failure(partial, error == EEXIST ? ENOTDIR : error));
    }
    // The umask may have taken bits away that the owner needs.
    if (::chmod(partial.c_str(), kPrivateMode) != 0) return std::unexpected(failure(partial, errno));
  }
  return {};
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  if (auto created = create_private_folders(folder); !created) return created;
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return std::unexpected(failure(folder, errno));
  if (S_ISLNK(st.st_mode)) return std::unexpected(failure(folder, ELOOP));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(failure(folder, ENOTDIR));
  // Only access is taken away: an owner who made the folder read-only keeps it so.
  const mode_t tightened = st.st_mode & kPrivateMode;
  if ((st.st_mode & 07777) != tightened && ::chmod(folder.c_str(), tightened) != 0) {
    return std::unexpected(failure(folder, errno));
  }
  return {};
}

}  // namespace velmora::lib
