/*
 * Checks how account events are picked from log records and reduced to a report, how trace ids and
 * prefixes are judged, and how outcome texts are read. The records are built in memory, so their
 * order and contexts are known exactly. The report test covers selection, filtering and key order
 * together; the tests after it call the filter, the selection and the parsers separately with
 * values at the edge of what they accept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "request_diagnostics/auth_events.hpp"
#include "request_diagnostics/auth_outcome.hpp"

namespace velmora::request_diagnostics {
namespace {

using diagnostics::LogEntry;

LogEntry event(std::string name, Json context) { return LogEntry{"2026-01-02T03:04:05+08:00", std::move(name), std::move(context)}; }

// Pads with zeros to 32 hexadecimal digits, so trace(10) ends in "0a"; the 33rd char is for the
// terminator.
std::string trace(int n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

TEST(AccountVerificationReport, HoldsTheNewest24MatchingEventsOldestFirst) {
  std::vector<LogEntry> records;
  for (int i = 0; i < 30; ++i) {
    // Dropping 8 of the padding zeros and putting the prefix in their place keeps the id at 32
    // digits. The next two records are decoys: one has the prefix but is no account event, the
    // other is an account event with another prefix.
    records.push_back(event("auth.request_started", Json{{"traceId", "abcdef12" + trace(i).substr(8)}, {"n", i}, {"elapsedMs", i}}));
    records.push_back(event("app.session_started", Json{{"traceId", "abcdef12" + trace(i).substr(8)}}));
    records.push_back(event("auth.request_failed", Json{{"traceId", "99999999" + trace(i).substr(8)}}));
  }
  const auto report = account_verification_report(records, std::string("abcdef12"), "2026-01-02T03:04:06+08:00");
  const auto& events = report["events"];
  ASSERT_EQ(events.size(), 24u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "auth.request_started");
    // 30 events match, numbered 0 to 29. The newest 24 start at 30 - 24 = 6, so index 0 holds 6
    // and index 23 holds 29.
    EXPECT_EQ(events[i]["context"]["elapsedMs"], static_cast<int>(i) + 6);
    EXPECT_FALSE(events[i]["context"].contains("n")) << "not a report key";
  }
  // Comparing the dumped text pins the order of the keys as well as their values.
  EXPECT_EQ(report.dump(), nlohmann::ordered_json({{"appVersion", "1.0.33"}, {"os", "macos"}, {"arch", "x86_64"},
                                                   {"exportedAt", "2026-01-02T03:04:06+08:00"}, {"events", events}})
                               .dump());

  // Without a prefix every account event counts, whatever its trace id.
  const auto all = account_verification_report(records, std::nullopt, "T");
  // The failed request is the last account event of each round, so it comes last once the prefix
  // no longer excludes it.
  EXPECT_EQ(all["events"].back()["event"], "auth.request_failed");
  EXPECT_EQ(all["events"].size(), 24u);
}

TEST(AccountVerificationReport, KeepsOnlyShortPlainValuesOfReportKeys) {
  // A text of 128 characters stays and one of 129 goes, as do the object and the array, while
  // null, booleans and numbers stay. The authorization value is short and plain, so its key has to
  // rule it out.
  const Json context{{"traceId", std::string(128, 'a')},
                     {"path", std::string(129, 'p')},
                     {"code", Json{{"nested", 1}}},
                     {"stage", Json::array({"connect"})},
                     {"osError", nullptr},
                     {"safeToFallback", true},
                     {"status", 401},
                     {"elapsedMs", 12.5},
                     {"authorization", "Bearer secret"}};
  EXPECT_EQ(filter_report_context(context), (Json{{"traceId", std::string(128, 'a')},
                                                  {"osError", nullptr},
                                                  {"safeToFallback", true},
                                                  {"status", 401},
                                                  {"elapsedMs", 12.5}}));
}

TEST(AuthLogEvents, NewestFirstCutThenLogOrder) {
  std::vector<LogEntry> records{event("auth.a", Json::object()), event("other", Json::object()),
                                event("auth.b", Json{{"traceId", 5}}), event("auth.c", Json::object())};
  std::vector<std::string> names;
  // With a limit of 2, auth.c and auth.b are taken from the newest end and auth.a is cut; the
  // result is then back in log order.
  for (const auto& e : collect_auth_log_events(records, std::nullopt, 2)) names.push_back(e.event);
  EXPECT_EQ(names, (std::vector<std::string>{"auth.b", "auth.c"}));
  // A trace id that is not a text never matches a prefix.
  EXPECT_TRUE(collect_auth_log_events(records, std::string("5"), 10).empty());
}

TEST(TraceIds, ExactlyTheHexadecimalForms) {
  const std::string hex32 = "0123456789abcdefABCDEF0123456789";
  EXPECT_TRUE(is_trace_id(hex32));
  // One digit too few, one too many, the dashed form, and a text of the right length with a letter
  // outside the hexadecimal range.
  for (const std::string& bad : {hex32.substr(1), hex32 + "0", std::string("01234567-89ab-cdef-0123-456789abcdef"),
                                 std::string(31, 'a') + "g", std::string()}) {
    EXPECT_FALSE(is_trace_id(bad)) << bad;
  }
  EXPECT_TRUE(is_trace_prefix("ABCDEF12"));
  EXPECT_TRUE(is_trace_prefix(hex32));
  // Nine digits are refused although 8 and 32 pass, so a prefix is not simply any length from 8
  // up.
  for (const char* bad : {"abcdef1", "abcdef123", "abcdefgh", ""}) EXPECT_FALSE(is_trace_prefix(bad)) << bad;
}

TEST(AuthOutcome, ReadsTheEightOutcomesAndRefusesOthersWithTheReadersText) {
  for (const char* text : {"success", "http_error", "invalid_json", "invalid_envelope", "aborted", "webview_started",
                           "webview_success", "webview_network_error"}) {
    auto outcome = read_auth_outcome(text);
    ASSERT_TRUE(outcome) << text;
    // Turning the value back into text catches two outcomes that were swapped or mapped to the
    // same value.
    EXPECT_EQ(auth_outcome_text(*outcome), text);
  }
  // One capital letter is enough for a refusal. The message lists the outcomes in a fixed order,
  // so adding one changes this text.
  EXPECT_EQ(read_auth_outcome("Success").error(),
            "unknown variant `Success`, expected one of `success`, `http_error`, `invalid_json`, `invalid_envelope`, "
            "`aborted`, `webview_started`, `webview_success`, `webview_network_error`");
  EXPECT_EQ(read_auth_outcome(3).error(), "invalid type: integer `3`, expected enum AuthOutcome");
}

}  // namespace
}  // namespace velmora::request_diagnostics
