// Trace ids of service requests: a random version 4 UUID as 32 lower-case hexadecimal digits without
// hyphens, new for every request. Thread-safe.
#pragma once

#include <string>

namespace velmora::service_client {

std::string new_trace_id();

}  // namespace velmora::service_client
