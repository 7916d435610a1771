/*
 * Checks how the recorded digests are parsed and how they decide who the parent is.
 * parse_recorded_digests turns the record text into an optional digest each for production and QA,
 * or rejects the text as a whole. identify_parent then compares such a pair, built by hand in
 * these tests, with the path and digest of the running executable.
 */
#include "credentials/parent_identity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pemblor::credentials {
namespace {

const std::string hex_a(64, 'a');
// Mixed case on purpose: the parser has to accept both, and the pairs 01 to EF make the byte order
// visible.
const std::string hex_b = "0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef";

Sha256Digest filled(unsigned char byte) {
  Sha256Digest digest;
  digest.fill(byte);
  return digest;
}

TEST(RecordedParentDigests, ParsesOnlyWellFormedRecords) {
  struct Case {
    std::string text;
    bool production, qa;  // which lines a well-formed record has
    bool valid;
  };
  // A record has one or two lines, each name at most once, a single space and exactly 64 hex
  // digits, with the last newline optional. The bad rows break one rule at a time, such as 63 or
  // 65 digits, a blank line, or a carriage return.
  const Case cases[] = {
      {"production " + hex_a + "\n", true, false, true},
      {"production " + hex_a, true, false, true},
      {"qa " + hex_b + "\n", false, true, true},
      {"production " + hex_a + "\nqa " + hex_b + "\n", true, true, true},
      {"", false, false, false},
      {"\n", false, false, false},
      {"production " + hex_a + "\n\n", false, false, false},
      {"production  " + hex_a, false, false, false},
      {"production " + hex_a.substr(1), false, false, false},
      {"production " + hex_a + "0", false, false, false},
      {"production " + hex_a.substr(1) + "g", false, false, false},
      {"Production " + hex_a, false, false, false},
      {"beta " + hex_a, false, false, false},
      {"production " + hex_a + "\nproduction " + hex_b, false, false, false},
      {"production " + hex_a + "\r\n", false, false, false},
  };
  for (const auto& c : cases) {
    const auto recorded = parse_recorded_digests(c.text);
    ASSERT_EQ(recorded.has_value(), c.valid) << c.text;
    // A rejected text has no digests to look at, and reading through the empty optional would be
    // undefined.
    if (!recorded) continue;
    EXPECT_EQ(recorded->production.has_value(), c.production) << c.text;
    EXPECT_EQ(recorded->qa.has_value(), c.qa) << c.text;
  }
  EXPECT_EQ(parse_recorded_digests("production " + hex_a)->production, filled(0xaa));
  EXPECT_EQ((*parse_recorded_digests("qa " + hex_b)->qa)[0], 0x01);
  // The eighth pair of characters, "EF", must land in byte 7, so digits are taken two at a time
  // from the left.
  EXPECT_EQ((*parse_recorded_digests("qa " + hex_b)->qa)[7], 0xef);
}

TEST(ParentIdentity, NeedsTheExecutableBesideTheHelperAndARecordedDigest) {
  const RecordedDigests both{filled(1), filled(2)};
  const RecordedDigests same_in_both{filled(1), filled(1)};
  const RecordedDigests qa_only{std::nullopt, filled(2)};
  const std::string expected = "/opt/velmora/velmora";
  EXPECT_EQ(identify_parent(both, expected, expected, filled(1)), ParentIdentity::production);
  EXPECT_EQ(identify_parent(both, expected, expected, filled(2)), ParentIdentity::qa);
  // When both names carry the same digest, production wins.
  EXPECT_EQ(identify_parent(same_in_both, expected, expected, filled(1)), ParentIdentity::production);
  EXPECT_EQ(identify_parent(qa_only, expected, expected, filled(2)), ParentIdentity::qa);
  EXPECT_EQ(identify_parent(both, expected, expected, filled(3)), std::nullopt);
  EXPECT_EQ(identify_parent(qa_only, expected, expected, filled(1)), std::nullopt);
  EXPECT_EQ(identify_parent(both, "/tmp/velmora", expected, filled(1)), std::nullopt);
  // Linux adds " (deleted)" to the link target of a running executable whose file was removed, so
  // such a parent no longer matches the expected path.
  EXPECT_EQ(identify_parent(both, "/opt/velmora/velmora (deleted)", expected, filled(1)), std::nullopt);
  // The two paths are equal and the digest is recorded, yet empty paths must not count as a match.
  EXPECT_EQ(identify_parent(both, "", "", filled(1)), std::nullopt);
}

}  // namespace
}  // namespace pemblor::credentials
