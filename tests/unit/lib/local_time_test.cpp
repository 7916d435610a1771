/*
 * Compares formatted local timestamps with fixed strings, covering fraction digits, zone offsets
 * and instants before 1970. The time zone is process-wide state, so a test picks its zone before
 * formatting, and the fixture saves TZ beforehand and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "lib/local_time.hpp"

namespace velmora::lib {
namespace {

using namespace std::chrono;

class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer; nullopt keeps "not
    // set" apart from an empty value.
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library reread TZ; changing the variable alone need not affect later
    // conversions.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// 2024-03-05 04:06:07 UTC plus a nanosecond fraction.
system_clock::time_point at(std::int64_t ns_fraction) {
  return system_clock::time_point(seconds(1709611567)) + nanoseconds(ns_fraction);
}

TEST_F(LocalTime, FractionUsesTheFewestExactDigitGroups) {
  use_zone("Asia/Shanghai");
  struct Case {
    std::int64_t ns;
    const char* text;
  } cases[] = {
      {0, "2024-03-05T12:06:07+08:00"},
      {500'000'000, "2024-03-05T12:06:07.500+08:00"},
      {1'000'000, "2024-03-05T12:06:07.001+08:00"},
      {123'456'000, "2024-03-05T12:06:07.123456+08:00"},
      {1'000, "2024-03-05T12:06:07.000001+08:00"},
      {123'456'789, "2024-03-05T12:06:07.123456789+08:00"},
      {1, "2024-03-05T12:06:07.000000001+08:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339_local(at(c.ns)), c.text) << c.ns;
}

TEST_F(LocalTime, OffsetFollowsTheZoneAndItsDaylightSaving) {
  use_zone("Europe/Berlin");
  EXPECT_EQ(rfc3339_local(at(0)), "2024-03-05T05:06:07+01:00");
  // 2024-07-01 00:00:00 UTC, summer time.
  EXPECT_EQ(rfc3339_local(system_clock::time_point(seconds(1719792000))), "2024-07-01T02:00:00+02:00");
  use_zone("UTC");
  EXPECT_EQ(rfc3339_local(at(0)), "2024-03-05T04:06:07+00:00");  // never "Z"
  use_zone("America/St_Johns");
  // 04:06:07 less three and a half hours is 00:36:07, so the sign must apply to the minutes of the
  // offset too.
  EXPECT_EQ(rfc3339_local(at(0)), "2024-03-05T00:36:07-03:30");
}

TEST_F(LocalTime, InstantsBeforeTheEpochKeepAPositiveFraction) {
  use_zone("UTC");
  // One millisecond before the epoch is second -1 plus 999 ms; rounding toward zero would give
  // second 0 and a negative fraction.
  EXPECT_EQ(rfc3339_local(system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999+00:00");
}

}  // namespace
}  // namespace velmora::lib
