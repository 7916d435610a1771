/*
 * Answers questions about what a folder holds and where the data home's folders lie, from names
 * and file status alone, without changing anything on disk. The file tests use the error_code
 * overloads and turn a failure into a plain answer. Callers therefore cannot tell a missing entry
 * from an unreadable one.
 */
#include "data_home/layout.hpp"

#include <array>

namespace velmora::data_home {
namespace fs = std::filesystem;
namespace {

// The size must match the number of names: a spare slot would be an empty name, and joining that
// to a folder gives the folder itself, which the removal loops would then delete whole.
constexpr std::array<std::string_view, 13> kDataEntries = {
    "velmora.db", "velmora.db-wal", "velmora.db-shm", "profiles", "profile-locations", "backups", "exports",
    "logs",       "updates",        "recovery",       "session-locked", "uploads",     ".pemblor-home"};

// Links are followed, so a link to a regular file counts as a file.
bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace

std::span<const std::string_view> data_entry_names() { return kDataEntries; }

fs::path default_data_folder(const fs::path& app_data_folder) {
  if (!app_data_folder.has_parent_path()) return app_data_folder / kDefaultHomeName;
  return app_data_folder.parent_path() / kDefaultHomeName;
}

std::expected<fs::path, std::string> staging_folder_path(const fs::path& target) {
  if (!target.has_parent_path()) return std::unexpected(std::string("新保存位置无效"));
  return target.parent_path() / kStagingFolderName;
}

fs::path canonical_or_given(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? path : canonical;
}

bool same_location(const fs::path& a, const fs::path& b) {
  std::error_code ea;
  std::error_code eb;
  // Canonicalising fails for a path that does not exist, so a target not yet made is compared as
  // written.
  const fs::path ca = fs::canonical(a, ea);
  const fs::path cb = fs::canonical(b, eb);
  if (!ea && !eb) return ca == cb;
  return a == b;
}

// With outer "/a/b", inner "/a/b/c" leaves "c" over and is inside; "/a/b" leaves nothing and is
// not; "/a/bc" differs at the second name, where a plain text prefix test would match.
bool lies_strictly_inside(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return i != inner.end();
}

bool is_data_home(const fs::path& folder) {
  return is_file(folder / kHomeMarkerName) || is_folder(folder / kProfilesName) || is_file(folder / kDatabaseName);
}

bool holds_account_data(const fs::path& folder) {
  if (is_file(folder / kDatabaseName)) return true;
  std::error_code ec;
  fs::directory_iterator it(folder / kProfilesName, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const fs::path space = it->path();
    // Only direct children of the profiles folder are looked at, and the first match settles the
    // answer.
    if (is_folder(space) && (is_file(space / kDatabaseName) || is_file(space / kOwnerMarkerName))) return true;
  }
  return false;
}

bool directory_is_empty(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return ec || it == fs::directory_iterator();
}

}  // namespace velmora::data_home
