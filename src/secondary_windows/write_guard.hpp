// The write guard the openings of secondary windows take and release at once: they open only while
// an account data space is mounted and no restore is pending. Any thread.
#pragma once

#include <expected>
#include <string>

#include "commands/app_handle.hpp"

namespace velmora::secondary_windows {

// The guard's refusal, or nothing when account data may be written now.
std::expected<void, std::string> check_write_guard(commands::AppHandle app);

}  // namespace velmora::secondary_windows
