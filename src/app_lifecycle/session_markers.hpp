// The session markers of a data home, read and written once at start:
//  - "upgrade-pending": left by the update installer; the previous run ended for an update;
//  - "session-active": holds the start time of the running session; still present at the next
//    start, it means that run did not end cleanly (the clean shutdown removes it).
// Called once by setup on the main thread; touches only files of the given data home.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::app_lifecycle {

inline constexpr const char* kSessionActiveFile = "session-active";
inline constexpr const char* kUpgradePendingFile = "upgrade-pending";

struct SessionStart {
  bool planned_upgrade = false;
  bool previous_exit_unclean = false;
};

// Creates the data home (0700), consumes "upgrade-pending", and writes "session-active" with the
// local start time. Fails when the folder cannot be created or the marker cannot be written.
std::expected<SessionStart, std::string> start_session(const std::filesystem::path& data_home);

}  // namespace velmora::app_lifecycle
