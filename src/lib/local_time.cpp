#include "lib/local_time.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace velmora::lib {

std::string rfc3339_local(std::chrono::system_clock::time_point at) {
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
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    // Out of the calendar's range: fall back to the epoch rather than print garbage.
    const std::time_t zero = 0;
    localtime_r(&zero, &local);
  }

  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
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

  long offset = local.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  n = std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, offset / 3600, (offset % 3600) / 60);
  out.append(text, static_cast<std::size_t>(n));
  return out;
}

}  // namespace velmora::lib
