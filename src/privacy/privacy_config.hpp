// The parts of the stored privacy lock configuration (app_meta "privacy-lock-v1") that a save reads
// and changes: which notes and note-library groups are protected, which notes a group protected,
// the protected plain notes and the protected timeline notes. Every other key of the stored object
// (the password verifier, its salt, the failure counters, ...) is kept exactly as it was when the
// configuration is written back.
//
// Plain values and pure functions; any thread.
//
// Layering: privacy sits below storage; the save reads and writes the configuration through these.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora::privacy {

struct PrivacyLockConfig {
  bool all_notes = false;
  std::set<std::string> protected_notes;
  std::set<std::string> protected_groups;
  std::map<std::string, std::string> inherited_groups;  // note id -> group id
  bool has_legacy_notes = false;                        // read only here
  std::set<std::string> timeline_notes;
  nlohmann::ordered_json stored = nlohmann::ordered_json::object();  // the whole object as read

  bool operator==(const PrivacyLockConfig& other) const {
    return all_notes == other.all_notes && protected_notes == other.protected_notes &&
           protected_groups == other.protected_groups && inherited_groups == other.inherited_groups &&
           timeline_notes == other.timeline_notes;
  }
};

// Absent text gives the default configuration. Keys of the wrong type take their defaults; text
// that is not a JSON object fails with the parser's reason.
std::expected<PrivacyLockConfig, std::string> parse_privacy_lock_config(const std::optional<std::string>& text);

// The stored object with the managed keys replaced; compact JSON text.
std::string serialize_privacy_lock_config(const PrivacyLockConfig& config);

}  // namespace velmora::privacy
