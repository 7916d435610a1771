/*
 * Maps the stored configuration to the JSON status object sent to windows. The password verifier
 * is reduced to a yes or no, so its value does not enter the status.
 */
#include "privacy/privacy_status.hpp"

#include <cstdint>

namespace velmora::privacy {
namespace {

// Accepts only the listed minute values: 10 stays 10, while 7, -5, 5.0, "5" or a missing key all
// end as 3.
std::uint64_t normalised_idle_minutes(const nlohmann::ordered_json& stored) {
  const auto found = stored.find("idleMinutes");
  const std::uint64_t minutes = found != stored.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
  switch (minutes) {
    case 1: case 3: case 5: case 10: case 20: case 30: return minutes;
    default: return 3;
  }
}

}  // namespace

nlohmann::json privacy_status_of(const PrivacyLockConfig& config) {
  const auto& stored = config.stored;
  const auto verifier = stored.find("verifier");
  const auto blocked = stored.find("blockedUntil");
  // An explicit object, so that no inherited groups gives {} and not null.
  nlohmann::json inherited = nlohmann::json::object();
  for (const auto& [note, group] : config.inherited_groups) inherited[note] = group;
  // The unlocked lists and the epoch are constants because the configuration holds no such running
  // state.
  return nlohmann::json{
      {"configured", verifier != stored.end() && verifier->is_string() && !verifier->get<std::string>().empty()},
      {"allNotes", config.all_notes},
      {"idleMinutes", normalised_idle_minutes(stored)},
      {"protectedIds", config.protected_notes},
      {"protectedGroupIds", config.protected_groups},
      {"unlockedGroupIds", nlohmann::json::array()},
      {"inheritedGroupByNote", std::move(inherited)},
      {"timelineNoteIds", config.timeline_notes},
      {"unlockedIds", nlohmann::json::array()},
      {"epoch", 0},
      {"blockedUntil", blocked != stored.end() && blocked->is_number_integer() ? blocked->get<std::int64_t>() : 0},
  };
}

}  // namespace velmora::privacy
