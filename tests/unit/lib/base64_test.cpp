#include <gtest/gtest.h>

#include "lib/base64.hpp"

namespace velmora::lib {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
  const std::vector<std::uint8_t> high = {0xFB, 0xFF, 0xBF, 0x00, 0x3E};
  EXPECT_EQ(base64_encode(high), "+/+/AD4=");  // both characters outside A-Z a-z 0-9
  EXPECT_EQ(base64_decode("+/+/AD4="), high);
}

TEST(Base64, RoundTripsEveryByteAtEveryTailLength) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(255 - i);
  for (std::size_t len : {254u, 255u, 256u}) {
    std::vector<std::uint8_t> part(all.begin(), all.begin() + len);
    EXPECT_EQ(base64_decode(base64_encode(part)), part) << len;
  }
}

TEST(Base64, RefusesEverythingTheEncoderWouldNotWrite) {
  for (std::string_view text : {
           "Zg=",        // missing padding
           "Zg",         // no padding at all
           "Zm9v=",      // padding after a full group
           "Zm9vYg===",  // extra padding
           "Zg==Zg==",   // padding in the middle
           "Z===",       // three padding characters
           "=Zg=",       // padding in front
           "Zh==",       // non-zero unused bits after one byte
           "Zm9=",       // non-zero unused bits after two bytes
           "Zm9v\n",     // trailing newline
           "Zm 9v",      // space
           "Zm9v\r\nYmFy",
           "Zm-v",       // URL-safe alphabet
           "Zm_v",
           "Zm9v.mFy",
       }) {
    EXPECT_FALSE(base64_decode(text)) << text;
  }
  EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)));
  EXPECT_FALSE(base64_decode("Zm\xC3\xA9"));  // non-ASCII
}

}  // namespace
}  // namespace velmora::lib
