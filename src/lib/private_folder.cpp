#include "lib/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velmora::lib {
namespace {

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
    if (::mkdir(partial.c_str(), 0700) != 0) {
      const int error = errno;
      // Another thread or process may have created it in the meantime.
      if (error == EEXIST && is_folder(partial)) continue;
      return std::unexpected(failure(partial, error == EEXIST ? ENOTDIR : error));
    }
  }
  return {};
}

}  // namespace velmora::lib
