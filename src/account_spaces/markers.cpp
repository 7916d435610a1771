/*
 * Looks before it writes: an existing marker is only read and compared, and the write is reached
 * only when nothing was found at the path.
 */
#include "account_spaces/markers.hpp"

#include <system_error>

#include "account_spaces/space_files.hpp"
#include "lib/atomic_file.hpp"

namespace velmora::account_spaces {

std::expected<void, std::string> write_account_marker(const std::filesystem::path& path, std::string_view value) {
  if (path_exists(path)) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(std::string(kMarkerUnreadableText));
    if (trim_white_space(*text) == trim_white_space(value)) return {};
    return std::unexpected(std::string(kMarkerConflictText));
  }
  const auto folder = path.parent_path();
  std::error_code ec;
  // The parent folder must already exist, since this call does not create it. A bare file name has
  // an empty parent and is refused as well.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::unexpected(std::string(kMarkerPathInvalidText));
  return lib::write_text_atomically(path, value);
}

}  // namespace velmora::account_spaces
