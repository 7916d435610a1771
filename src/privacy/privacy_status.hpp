// The privacy status windows are told after a save, as far as the stored privacy lock configuration
// tells it: no note is open and no group unlocked while the privacy lock is not running.
//
// Pure function; any thread.
//
// Layering: privacy sits below storage; the save command sends this status to every window.
#pragma once

#include <nlohmann/json.hpp>

#include "privacy/privacy_config.hpp"

namespace velmora::privacy {

nlohmann::json privacy_status_of(const PrivacyLockConfig& config);

}  // namespace velmora::privacy
