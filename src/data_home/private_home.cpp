#include "data_home/private_home.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "data_home/layout.hpp"
#include "lib/private_folder.hpp"

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

constexpr mode_t kPrivateMode = 0700;

std::string failure(const fs::path& path, int error) { return path.string() + ": " + std::strerror(error); }

// Tightens `folder` when it is a real folder (stat follows a link only when asked to).
std::expected<void, std::string> tighten(const fs::path& folder, bool follow_link) {
  struct stat st{};
  const int found = follow_link ? ::stat(folder.c_str(), &st) : ::lstat(folder.c_str(), &st);
  if (found != 0 || !S_ISDIR(st.st_mode)) return {};
  // Only access is taken away: an owner who made the folder read-only keeps it so.
  const mode_t tightened = st.st_mode & kPrivateMode;
  if ((st.st_mode & 07777) == tightened) return {};
  if (::chmod(folder.c_str(), tightened) != 0) return std::unexpected(failure(folder, errno));
  return {};
}

}  // namespace

std::expected<void, std::string> make_data_home_private(const fs::path& home) {
  if (auto created = lib::create_private_folders(home); !created) return created;
  const fs::path profiles = home / kProfilesName;
  std::vector<fs::path> folders{profiles, home / "logs"};
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(profiles, ec))) {
    for (fs::directory_iterator it(profiles, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      folders.push_back(it->path());
    }
  }
  if (auto tightened = tighten(home, /*follow_link=*/true); !tightened) return tightened;
  for (const fs::path& folder : folders) {
    if (auto tightened = tighten(folder, /*follow_link=*/false); !tightened) return tightened;
  }
  return {};
}

}  // namespace velmora::data_home
