// The account events of the diagnostics log and the account verification report built from them.
// An account event is a log record whose event name begins with "auth.". The report keeps of each
// event's context only the keys support needs, and of those only short plain values, so that
// nothing the user typed or the service answered at length can travel in it.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics/log_reader.hpp"

namespace velmora::request_diagnostics {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// How many log records the account readers look at, and how many events one report holds.
inline constexpr std::size_t kAuthLogWindow = 1000;
inline constexpr std::size_t kReportEventLimit = 24;
// The longest text value a report keeps.
inline constexpr std::size_t kReportValueBytes = 128;

bool is_account_event(const diagnostics::LogEntry& entry);

// The newest `limit` account events of `records` (oldest first) whose context `traceId` is a text
// beginning with `prefix`; with no prefix, the newest `limit` account events. Returned in log order.
std::vector<diagnostics::LogEntry> collect_auth_log_events(const std::vector<diagnostics::LogEntry>& records,
                                                           const std::optional<std::string>& prefix,
                                                           std::size_t limit);

// The context reduced to the report keys whose values are null, booleans, numbers or texts of at
// most 128 bytes.
Json filter_report_context(const Json& context);

// Exactly 32 hexadecimal digits, either case.
bool is_trace_id(std::string_view text);
// 8 or 32 hexadecimal digits, either case.
bool is_trace_prefix(std::string_view text);

// {appVersion, os, arch, exportedAt, events}: the newest 24 matching account events among
// `records`, oldest first, their contexts filtered. `exported_at` is the current local time.
OrderedJson account_verification_report(const std::vector<diagnostics::LogEntry>& records,
                                        const std::optional<std::string>& prefix, std::string exported_at);

}  // namespace velmora::request_diagnostics
