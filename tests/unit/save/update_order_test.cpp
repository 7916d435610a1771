/*
 * Pins down when an incoming edit counts as not earlier than the stored one, and which texts count
 * as a time at all. The first test compares pairs through updated_not_earlier, the second calls
 * lib::parse_rfc3339 directly. Equal instants count as not earlier.
 */
#include <gtest/gtest.h>

#include "lib/local_time.hpp"
#include "storage/save/update_order.hpp"

namespace velmora::storage::save {
namespace {

using namespace std::chrono;

TEST(UpdateOrder, TimesAreComparedAsInstantsAndOtherTextsAsText) {
  // 23:30-01:00 is 00:30 UTC on the next day and so after 00:15. Without its zone, the text
  // 03:04:05 is a prefix of 03:04:05Z and sorts before it.
  const struct {
    const char* incoming;
    const char* stored;
    bool not_earlier;
  } cases[] = {
      {"2026-01-02T03:04:05.000Z", "2026-01-02T11:04:05+08:00", true},   // same instant, other forms
      {"2026-01-02T03:04:05.001Z", "2026-01-02T11:04:05+08:00", true},
      {"2026-01-02T03:04:04.999Z", "2026-01-02T11:04:05+08:00", false},
      {"2026-01-02T11:04:05+08:00", "2026-01-02T03:04:05.5Z", false},     // text says later, it is not
      {"2026-01-01T23:30:00-01:00", "2026-01-02T00:15:00Z", true},       // across the date line
      {"2026-01-02T03:04:05.123456789z", "2026-01-02t03:04:05.123456789Z", true},
      // One side not a time with its zone: the text decides.
      {"2026-01-02T03:04:05", "2026-01-02T03:04:05Z", false},
      {"b", "a", true},
      {"", "2026-01-02T03:04:05Z", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.incoming) + " vs " + c.stored);
    EXPECT_EQ(updated_not_earlier(c.incoming, c.stored), c.not_earlier);
  }
}

TEST(UpdateOrder, OnlyCompleteRfc3339TimesParse) {
  EXPECT_EQ(lib::parse_rfc3339("1970-01-01T00:00:01.5+00:00"), system_clock::time_point(milliseconds(1500)));
  // A space may stand for the T, and 08:00 at +08:00 is midnight UTC, the epoch.
  EXPECT_EQ(lib::parse_rfc3339("1970-01-01 08:00:00+08:00"), system_clock::time_point());
  // A leap second reads as the first second of the next minute.
  EXPECT_EQ(lib::parse_rfc3339("2016-12-31T23:59:60Z"), lib::parse_rfc3339("2017-01-01T00:00:00Z"));
  EXPECT_EQ(lib::parse_rfc3339(lib::rfc3339_local(system_clock::time_point(milliseconds(1767323045123)))),
            system_clock::time_point(milliseconds(1767323045123)));
  // Incomplete or impossible times are refused, not rounded to a near one: 30 February does not
  // become 2 March.
  for (const char* bad : {"2026-02-30T00:00:00Z", "2026-01-02T24:00:00Z", "2026-01-02T03:04:05", "2026-01-02T03:04:05.Z",
                          "2026-01-02T03:04:05+0800", "2026-01-02T03:04:05Zx", "2026-1-02T03:04:05Z", ""}) {
    EXPECT_FALSE(lib::parse_rfc3339(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmora::storage::save
