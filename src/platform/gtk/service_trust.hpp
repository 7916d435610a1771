// The page's own fetches to the account service when the service is verified by a CA of its own (a
// development service): WebKit trusts only the system's CAs, so each service host's certificate is
// fetched once, verified here against that CA bundle with full TLS checks, and then allowed for that
// host alone. Without a CA bundle nothing changes. TLS checks are never turned off.
//
// Starts a background thread; the certificates are allowed later on the main thread.
#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace velmora::platform::gtk {

// `hosts` are "name", "name:port" or "[v6]:port" (port 443 when none).
void trust_service_certificates(WebKitWebContext* context, std::vector<std::string> hosts, std::string ca_bundle);

}  // namespace velmora::platform::gtk
