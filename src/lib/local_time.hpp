// Instants as RFC 3339 text with a numeric offset ("+08:00", never "Z"): in local wall-clock time,
// or in UTC ("+00:00"). Seconds carry a fraction only when it is not zero, with 3, 6 or 9 digits, the
// fewest that show it exactly.
// Parsing reads any RFC 3339 time with its zone ("Z" or a numeric offset), such as the web UI's
// "2026-01-02T03:04:05.000Z", into the instant it names.
// Thread-safe (localtime_r / gmtime_r); local time uses the process's TZ as last loaded by tzset.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lib {

std::string rfc3339_local(std::chrono::system_clock::time_point at);
inline std::string rfc3339_local_now() { return rfc3339_local(std::chrono::system_clock::now()); }

std::string rfc3339_utc(std::chrono::system_clock::time_point at);
inline std::string rfc3339_utc_now() { return rfc3339_utc(std::chrono::system_clock::now()); }

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)"; "t", "z" and a space for "T" are accepted too.
// Digits of the fraction past the ninth are dropped; a leap second ":60" is read as the second after
// ":59". Anything else (no zone, a field out of range, trailing text) gives nullopt.
std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text);

}  // namespace velmora::lib
