/*
 * Works out how the previous run ended from two marker files, then leaves a fresh session marker
 * for the next start to find.
 */
#include "app_lifecycle/session_markers.hpp"

#include <system_error>

#include "lib/atomic_file.hpp"
#include "lib/local_time.hpp"
#include "lib/private_folder.hpp"

namespace velmora::app_lifecycle {
namespace {

// Looks at the entry itself without following links, so a dangling symlink counts as present.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::expected<SessionStart, std::string> start_session(const std::filesystem::path& data_home) {
  if (auto created = lib::create_private_folders(data_home); !created) {
    return std::unexpected(std::move(created.error()));
  }
  SessionStart start;
  const auto upgrade_marker = data_home / kUpgradePendingFile;
  start.planned_upgrade = entry_exists(upgrade_marker);
  if (start.planned_upgrade) {
    std::error_code ignored;  // a marker that stays is only seen again at the next start
    std::filesystem::remove(upgrade_marker, ignored);
  }
  const auto session_marker = data_home / kSessionActiveFile;
  // Must be read before the write below, after which the file exists in any case.
  const bool old_marker = entry_exists(session_marker);
  if (auto written = lib::write_text_atomically(session_marker, lib::rfc3339_local_now()); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // With both markers present the result is a planned upgrade and not an unclean exit.
  start.previous_exit_unclean = old_marker && !start.planned_upgrade;
  return start;
}

}  // namespace velmora::app_lifecycle
