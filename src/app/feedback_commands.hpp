// Registration of the feedback request and of the connectivity diagnostics: both wait on the
// network, so their bodies hand the exchange to the blocking pool and answer from there.
#pragma once

#include "commands/command_table.hpp"

namespace velmora::app {

// `feedback_http_request`: the call is checked before anything is sent; the failure is one of the
// feedback texts. Nothing of it is logged.
void register_feedback_http_request(commands::CommandTable& table);

// `get_auth_diagnostics`: the four probes of the service and the account events of the log.
void register_get_auth_diagnostics(commands::CommandTable& table);

}  // namespace velmora::app
