// The support bundle: record counts and settings of the account's snapshot, its database copies
// and size, and the recent log records. It holds no title, text, tag name or note content.
//
// Pure function; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/log_reader.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::request_diagnostics {

// How many log records the bundle carries.
inline constexpr std::size_t kBundleEventLimit = 100;

struct BundleFacts {
  std::string generated_at;        // local time, RFC 3339
  std::size_t automatic_backups = 0;
  std::uint64_t database_bytes = 0;
  std::vector<diagnostics::LogEntry> recent_events;  // log order
};

nlohmann::ordered_json diagnostics_bundle(const storage::snapshot::AppSnapshot& snapshot, const BundleFacts& facts);

// "velmora-diagnostics-<%Y%m%d-%H%M%S-%3f local>.json"
std::string diagnostics_bundle_file_name(std::chrono::system_clock::time_point at);

}  // namespace velmora::request_diagnostics
