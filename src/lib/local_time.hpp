// Instants as RFC 3339 text with a numeric offset ("+08:00", never "Z"): in local wall-clock time,
// or in UTC ("+00:00"). Seconds carry a fraction only when it is not zero, with 3, 6 or 9 digits, the
// fewest that show it exactly.
// Thread-safe (localtime_r / gmtime_r); local time uses the process's TZ as last loaded by tzset.
#pragma once

#include <chrono>
#include <string>

namespace velmora::lib {

std::string rfc3339_local(std::chrono::system_clock::time_point at);
inline std::string rfc3339_local_now() { return rfc3339_local(std::chrono::system_clock::now()); }

std::string rfc3339_utc(std::chrono::system_clock::time_point at);
inline std::string rfc3339_utc_now() { return rfc3339_utc(std::chrono::system_clock::now()); }

}  // namespace velmora::lib
