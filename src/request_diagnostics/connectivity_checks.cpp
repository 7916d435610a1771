/*
 * Tests whether the service can be reached and packs the results with recent account events into
 * one JSON report. The checks take a client from the proxied factory, then from the direct one,
 * and run the probe over the fixed paths, one at a time on the calling thread. The report runs the
 * checks first and reads the log afterwards, so events logged while the probes wait can still
 * appear in it.
 */
#include "request_diagnostics/connectivity_checks.hpp"

#include <array>
#include <chrono>
#include <string_view>

#include "diagnostics/log_reader.hpp"
#include "lib/local_time.hpp"
#include "manifest/manifest.hpp"
#include "request_diagnostics/auth_events.hpp"
#include "service_client/network_error.hpp"

namespace velmora::request_diagnostics {
namespace {

namespace sc = service_client;
using nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProbeTimeout{5000};
constexpr std::array<std::string_view, 2> kProbePaths{"/healthz", "/readyz"};

ordered_json probe(sc::HttpClient& client, const std::string& base_url, std::string_view path,
                   std::string_view transport) {
  sc::HttpRequest request;
  request.url = base_url + std::string(path);
  request.timeout = kProbeTimeout;
  const auto start = Clock::now();
  // A cap of nothing: the status is all a probe wants, so the first byte of a body ends the read.
  auto answer = sc::send_request(client, request, 0);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // Zero stands for "no status known" and leads to the error form below.
  long status = answer ? answer->status : 0;
  // With the cap of zero, a reply that has a body comes back as a read error marked too_large. A
  // 200 with the body "ok" is such an error carrying status 200; without this line a service that
  // answered would be listed as a failure.
  if (!answer && answer.error().stage == sc::FailureStage::read && answer.error().too_large) status = answer.error().status;
  if (status > 0) return {{"path", path}, {"transport", transport}, {"status", status}, {"elapsedMs", elapsed}};
  const auto os_error = sc::network_error_os_code(answer.error());
  // The failure form has `code` and `osError` in place of `status`, so a reader tells the two
  // apart by their keys. `osError` stays present as null when the system gave no number.
  return {{"path", path},
          {"transport", transport},
          {"code", sc::network_error_code_text(sc::classify_network_error(answer.error()))},
          {"osError", os_error ? ordered_json(*os_error) : ordered_json(nullptr)},
          {"elapsedMs", elapsed}};
}

}  // namespace

ordered_json connectivity_checks(const sc::ServiceRoad& road) {
  ordered_json checks = ordered_json::array();
  const sc::ClientTimeouts timeouts{kProbeTimeout, kProbeTimeout};
  const std::pair<const sc::ClientFactory*, std::string_view> transports[] = {
      {&road.system_proxy_client, "system-proxy"}, {&road.direct_client, "direct"}};
  for (const auto& [factory, transport] : transports) {
    auto client = (*factory)(timeouts);
    // One transport without a client must not cost the other its two probes, so the array may hold
    // four entries, two or none.
    if (!client) continue;
    for (const auto path : kProbePaths) checks.push_back(probe(*client, road.base_url, path, transport));
  }
  return checks;
}

ordered_json auth_diagnostics(const std::filesystem::path& data_home, const sc::ServiceRoad& road) {
  ordered_json checks = connectivity_checks(road);
  ordered_json events = ordered_json::array();
  const auto records = diagnostics::collect_recent_logs(data_home, kAuthLogWindow);
  for (const auto& entry : collect_auth_log_events(records, std::nullopt, kAuthLogWindow)) {
    events.push_back({{"at", entry.at}, {"event", entry.event}, {"context", ordered_json(entry.context)}});
  }
  return {{"version", std::string(manifest::kVersion)},
          {"os", "macos"},
          {"arch", "x86_64"},
          {"exportedAt", lib::rfc3339_local_now()},
          {"connectivityChecks", std::move(checks)},
          {"events", std::move(events)}};
}

}  // namespace velmora::request_diagnostics
