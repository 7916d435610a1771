/*
 * Converts between clock instants and RFC 3339 text. Both formatters share one routine that splits
 * the instant into whole seconds and a nanosecond fraction, has the C library break the seconds
 * down in the chosen zone, then appends date and time, fraction and offset in that order. The
 * parser reads fields at fixed columns, checks them before computing, and subtracts the offset to
 * reach the instant.
 */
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
  // An instant 250 ms before the epoch divides into 0 seconds and -250,000,000 ns; this turns it
  // into -1 second and 750,000,000 ns, printed in UTC as 1969-12-31T23:59:59.750+00:00.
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
  // The sign is taken before the offset is made positive, because dividing a negative offset would
  // put minus signs among the digits. An offset of -12600 seconds prints as "-03:30".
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

namespace velmora::lib {
namespace {

// The value of `count` digits at `at`, or -1 when one of them is not a digit or the text ends.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  const int hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
  // A valid seconds field also proves that the text has at least 19 characters, so the separators
  // tested next can be indexed.
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  if (text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return std::nullopt;
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // The calendar check refuses month 0 or 30 February, which pass as digits.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;

  std::size_t at = 19;
  nanoseconds fraction{0};
  if (at < text.size() && text[at] == '.') {
    const std::size_t first = ++at;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      // Digits past the ninth are still consumed so that the zone is found after them, but adding
      // them could overflow the value.
      if (at - first < 9) value = value * 10 + (text[at] - '0');
    }
    if (at == first) return std::nullopt;
    // Scales to nanoseconds: ".5" has one digit, so 5 is multiplied by ten eight times, giving
    // 500,000,000.
    for (std::size_t scale = at - first; scale < 9; ++scale) value *= 10;
    fraction = nanoseconds(value);
  }

  minutes offset{0};
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int offset_hours = digits_at(text, at + 1, 2), offset_minutes = digits_at(text, at + 4, 2);
    // The digit checks stand before the colon test because they prove that text[at + 3] exists.
    if (offset_hours < 0 || offset_minutes < 0 || text[at + 3] != ':' || offset_hours > 23 || offset_minutes > 59) {
      return std::nullopt;
    }
    offset = minutes((offset_hours * 60 + offset_minutes) * (text[at] == '-' ? -1 : 1));
    at += 6;
  } else {
    return std::nullopt;  // a wall-clock time without its zone names no instant
  }
  if (at != text.size()) return std::nullopt;

  const auto wall = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + fraction;
  // Wall time is UTC plus the offset, so 03:04:05+08:00 becomes 19:04:05 UTC on the day before.
  return time_point_cast<system_clock::duration>(wall - offset);
}

}  // namespace velmora::lib
