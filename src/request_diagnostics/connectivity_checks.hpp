// The probes of `get_auth_diagnostics`: GET "/healthz" and "/readyz" of the service, through the
// environment's proxies and then directly, one after another, 5 seconds each. A probe's answer is
// its status (the body is not read); a failure is named as the request engine names it. A transport
// whose client cannot be built is left out.
//
// Threading: blocks its thread for up to 20 seconds.
#pragma once

#include <nlohmann/json.hpp>

#include "service_client/service_road.hpp"

namespace velmora::request_diagnostics {

// [{path, transport, status, elapsedMs} | {path, transport, code, osError, elapsedMs}, ...]
nlohmann::ordered_json connectivity_checks(const service_client::ServiceRoad& road);

// {version, os, arch, exportedAt, connectivityChecks, events}: the checks and every account event
// among the last 1,000 records of the log of `data_home`, unfiltered, in log order.
nlohmann::ordered_json auth_diagnostics(const std::filesystem::path& data_home, const service_client::ServiceRoad& road);

}  // namespace velmora::request_diagnostics
