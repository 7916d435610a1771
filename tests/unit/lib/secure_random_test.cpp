#include <gtest/gtest.h>

#include "lib/secure_random.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::lib {
namespace {

TEST(SecureRandom, FillsLargeRequestsCompletely) {
  // Large requests come back from getrandom in several reads; all of it must be filled.
  auto bytes = secure_random_bytes(1 << 20);
  ASSERT_OK(bytes);
  ASSERT_EQ(bytes->size(), 1u << 20);
  std::size_t zeros = 0;
  for (auto b : *bytes) zeros += b == 0;
  EXPECT_LT(zeros, 8192u);  // about 4096 expected from random bytes; an unfilled tail would be ~all
  EXPECT_OK(secure_random_bytes(0));
}

TEST(SecureRandom, HexIdsAreDistinctLowerCase) {
  auto a = random_hex_id();
  auto b = random_hex_id();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace velmora::lib
