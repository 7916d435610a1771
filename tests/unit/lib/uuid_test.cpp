/*
 * Formats fixed byte patterns to pin down the forced bits, then checks the shape and difference of
 * two generated identifiers.
 */
#include <gtest/gtest.h>

#include <regex>

#include "lib/uuid.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::lib {
namespace {

// The version and variant bits are forced whatever the random bytes hold.
TEST(Uuid, SetsVersionAndVariantBitsInTheHyphenatedForm) {
  // With 0x5A the version byte becomes 0x4A and the variant byte 0x9A: the top bits are replaced
  // and the rest, 0xA and 0x1A, stay.
  const struct {
    std::uint8_t fill;
    const char* text;
  } cases[] = {
      {0x00, "00000000-0000-4000-8000-000000000000"},
      {0xFF, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {0x5A, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 16> bytes{};
    bytes.fill(c.fill);
    EXPECT_EQ(uuid_v4_text(bytes), c.text);
  }

  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  const auto a = new_uuid_v4();
  const auto b = new_uuid_v4();
  ASSERT_OK(a);
  ASSERT_OK(b);
  EXPECT_TRUE(std::regex_match(*a, form)) << *a;
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace velmora::lib
