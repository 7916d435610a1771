/*
 * Checks Z85 in both directions with a known pair, the extreme group values and malformed input.
 */
#include <gtest/gtest.h>

#include "lib/z85.hpp"

namespace velmora::lib {
namespace {

TEST(Z85, EncodesAndDecodesTheReferenceVector) {
  const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
  EXPECT_EQ(z85_decode("HelloWorld"), bytes);
}

TEST(Z85, RoundTripsExtremeGroups) {
  const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04};
  auto text = z85_encode(bytes);
  ASSERT_TRUE(text);
  // Four bytes become five characters, so 12 bytes give 15.
  EXPECT_EQ(text->size(), 15u);
  EXPECT_EQ(z85_decode(*text), bytes);
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{}), "");
}

TEST(Z85, RefusesMalformedInput) {
  const std::vector<std::uint8_t> three = {1, 2, 3};
  EXPECT_FALSE(z85_encode(three));
  // The second text has a valid length of ten but holds a space; the last one decodes to
  // 4294967296, one more than four bytes can hold.
  for (std::string_view text : {"Hell", "Hello Worl", "Hello\"orld", "%nSc1"}) {
    EXPECT_FALSE(z85_decode(text)) << text;  // wrong length, foreign character, above 2^32 - 1
  }
  EXPECT_TRUE(z85_decode("%nSc0"));  // exactly 0xFFFFFFFF
}

}  // namespace
}  // namespace velmora::lib
