// Registration of the commands that talk to the account service.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

// `auth_http_request`: the exchange runs on the blocking pool; its log events go to the diagnostics
// log of the current data home. The failure is the JSON text of {code, traceId, safeToFallback}.
void register_auth_http_request(commands::CommandTable& table);

}  // namespace velmora::app
