// The fast read that readers refusing repeated keys rely on, and the reader that keeps key order:
// both keep the one depth limit and the library's answers.
#include <gtest/gtest.h>

#include <string>

#include "lib/json_reader.hpp"

namespace velmora::lib {
namespace {

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(ReadJsonWithUniqueKeys, GivesTheLibrarysTreeOrLeavesTheTextToTheCaller) {
  struct Case {
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {R"([{"id":"s1","title":"第一步","isDone":true,"dueDate":null,"priority":-2,"size":1.5e3}])", true},
      {R"( {"a":{"a":1},"b":[{"a":2},{"a":3}]} )", true},
      {R"({"a":1,"a":1})", false},                 // a repeated key at the top
      {R"([{"x":1},{"y":{"z":1,"z":2}}])", false},  // and deep inside
      {R"({"a":1,})", false},                      // malformed
      {"\xEF\xBB\xBF{}", false},                   // a byte-order mark: the library's to judge
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth + 1), false},
  };
  for (const auto& c : cases) {
    const auto read = read_json_with_unique_keys(c.text);
    ASSERT_EQ(read.has_value(), c.read) << c.text;
    if (read) {
      EXPECT_EQ(*read, nlohmann::json::parse(c.text)) << c.text;
    }
  }
}

TEST(ReadOrderedJson, KeepsTheTextsKeyOrderAndTheOneDepthLimit) {
  const auto read = read_ordered_json(R"({"zeta":1,"alpha":{"b":2,"a":3}})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->dump(), R"({"zeta":1,"alpha":{"b":2,"a":3}})");

  const auto deep = read_ordered_json("{\"a\":" + nested(kMaxJsonDepth + 1) + "}");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error(), kTooDeepText);

  // Malformed text fails with the same text as the unordered reader.
  const auto malformed = read_ordered_json(R"({"a":)");
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error(), read_json(R"({"a":)").error());
}

}  // namespace
}  // namespace velmora::lib
