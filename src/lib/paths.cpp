/*
 * Builds two sibling paths under the user's data root, taken from the environment; nothing is
 * created on disk. The second path is derived from the first, so both follow the same root and
 * fail with the same error.
 */
#include "lib/paths.hpp"

#include <cstdlib>

namespace velmora::lib {
namespace {

constexpr const char* kIdentifier = "cn.velmora.desktop";
constexpr const char* kDefaultDataHomeName = "Pemblor";

std::expected<std::filesystem::path, std::string> user_data_root() {
  // The XDG base-directory rules: a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    return std::unexpected(std::string("HOME is not an absolute path"));
  }
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace

std::expected<std::filesystem::path, std::string> app_data_folder() {
  auto root = user_data_root();
  if (!root) return std::unexpected(std::move(root.error()));
  return *root / kIdentifier;
}

std::expected<std::filesystem::path, std::string> default_data_home() {
  auto folder = app_data_folder();
  if (!folder) return std::unexpected(std::move(folder.error()));
  // The parent of the application folder is the root itself: /home/u/.local/share/x leads back to
  // /home/u/.local/share before the name is joined.
  return folder->parent_path() / kDefaultDataHomeName;
}

}  // namespace velmora::lib
