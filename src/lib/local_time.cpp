#include "lib/local_time.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace velmora::lib {
namespace {

enum class Zone { local, utc };

std::string rfc3339(std::chrono::system_clock::time_point at, Zone zone) {
  using namespace std::chrono;
  const std::int64_t total_ns = duration_cast<nanoseconds>(at.time_since_epoch()).count();
  // Floor division, so instants before 1970 keep a fraction in [0, 1 s).
  std::int64_t seconds = total_ns / 1'000'000'000;
  std::int64_t fraction = total_ns % 1'000'000'000;
  if (fraction < 0) {
    fraction += 1'000'000'000;
    seconds -= 1;
  }

  const std::time_t t = static_cast<std::time_t>(seconds);
  const auto broken_down = [zone](const std::time_t* when, std::tm* into) {
    return zone == Zone::utc ? gmtime_r(when, into) : localtime_r(when, into);
  };
  std::tm parts{};
  if (broken_down(&t, &parts) == nullptr) {
    // Out of the calendar's range: fall back to the epoch rather than print garbage.
    const std::time_t zero = 0;
    broken_down(&zero, &parts);
  }

  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  std::string out(text, static_cast<std::size_t>(n));

  if (fraction != 0) {
    if (fraction % 1'000'000 == 0) {
      n = std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(fraction / 1'000'000));
    } else if (fraction % 1'000 == 0) {
      n = std::snprintf(text, sizeof text, ".%06lld", static_cast<long long>(fraction / 1'000));
    } else {
      n = std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(fraction));
    }
    out.append(text, static_cast<std::size_t>(n));
  }

  long offset = parts.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  n = std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, offset / 3600, (offset % 3600) / 60);
  out.append(text, static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string rfc3339_local(std::chrono::system_clock::time_point at) { return rfc3339(at, Zone::local); }

std::string rfc3339_utc(std::chrono::system_clock::time_point at) { return rfc3339(at, Zone::utc); }

}  // namespace velmora::lib
