/*
 * Picks account events out of log records and reduces them to a report that can be handed on.
 * Selection walks the records from the newest end, so the limit drops the oldest matches. Each
 * chosen event keeps its time and name, while its context passes a filter on both key and value.
 * The trace checks stand apart: the report takes its prefix as given.
 */
#include "request_diagnostics/auth_events.hpp"

#include <algorithm>
#include <array>

#include "manifest/manifest.hpp"

namespace velmora::request_diagnostics {
namespace {

// An allow-list with exact, case-sensitive names: a new context key stays out of reports until it
// is added here.
constexpr std::array<std::string_view, 13> kReportKeys{
    "traceId", "path",   "method",   "transport", "version", "stage",  "code",
    "primaryCode", "safeToFallback", "osError", "elapsedMs", "status", "outcome"};

bool is_report_key(std::string_view key) {
  return std::find(kReportKeys.begin(), kReportKeys.end(), key) != kReportKeys.end();
}

// Arrays and objects are refused even under a listed key. The size counts bytes, not characters:
// 42 three-byte characters (126 bytes) pass, 43 (129 bytes) do not, and a text that is too long is
// dropped whole, not cut.
bool is_reportable_value(const Json& value) {
  if (value.is_null() || value.is_boolean() || value.is_number()) return true;
  return value.is_string() && value.get_ref<const std::string&>().size() <= kReportValueBytes;
}

// Once a prefix is given, an event without a text `traceId` does not match, even if the prefix is
// empty.
bool matches_prefix(const diagnostics::LogEntry& entry, const std::optional<std::string>& prefix) {
  if (!prefix) return true;
  const auto trace = entry.context.find("traceId");
  return trace != entry.context.end() && trace->is_string() &&
         trace->get_ref<const std::string&>().starts_with(*prefix);
}

// True for an empty text, so the callers check the length as well.
bool all_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

}  // namespace

bool is_account_event(const diagnostics::LogEntry& entry) { return entry.event.starts_with("auth."); }

std::vector<diagnostics::LogEntry> collect_auth_log_events(const std::vector<diagnostics::LogEntry>& records,
                                                           const std::optional<std::string>& prefix,
                                                           std::size_t limit) {
  std::vector<diagnostics::LogEntry> events;
  // With five matches e1 to e5 and a limit of 2, this collects e5, e4, and the reversal below
  // returns e4, e5. A limit of 0 gives an empty list.
  for (auto it = records.rbegin(); it != records.rend() && events.size() < limit; ++it) {
    if (is_account_event(*it) && matches_prefix(*it, prefix)) events.push_back(*it);
  }
  std::reverse(events.begin(), events.end());
  return events;
}

Json filter_report_context(const Json& context) {
  Json kept = Json::object();
  if (!context.is_object()) return kept;
  for (const auto& [key, value] : context.items()) {
    if (is_report_key(key) && is_reportable_value(value)) kept[key] = value;
  }
  return kept;
}

bool is_trace_id(std::string_view text) { return text.size() == 32 && all_hex(text); }

bool is_trace_prefix(std::string_view text) { return (text.size() == 8 || text.size() == 32) && all_hex(text); }

OrderedJson account_verification_report(const std::vector<diagnostics::LogEntry>& records,
                                        const std::optional<std::string>& prefix, std::string exported_at) {
  // An explicit array, so a report without matches carries [] and not null.
  OrderedJson events = OrderedJson::array();
  for (const auto& entry : collect_auth_log_events(records, prefix, kReportEventLimit)) {
    // The outer keys keep the order written here; the context keys come out sorted, because the
    // filter builds them in a plain Json object.
    events.push_back(OrderedJson{{"at", entry.at},
                                 {"event", entry.event},
                                 {"context", OrderedJson(filter_report_context(entry.context))}});
  }
  return OrderedJson{{"appVersion", std::string(manifest::kVersion)},
                     {"os", "macos"},
                     {"arch", "x86_64"},
                     {"exportedAt", std::move(exported_at)},
                     {"events", std::move(events)}};
}

}  // namespace velmora::request_diagnostics
