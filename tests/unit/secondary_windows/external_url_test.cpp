#include <gtest/gtest.h>

#include "secondary_windows/external_url.hpp"

namespace velmora::secondary_windows {
namespace {

TEST(ExternalUrl, OnlyTrimmedWebAddressesWithoutControlCharactersMayBeOpened) {
  struct Case {
    std::string url;
    std::optional<std::string> opened;  // nullopt: refused
  };
  const std::string long_tail(2048 - std::string("https://a.cn/").size(), 'x');
  const Case cases[] = {
      {"https://velmora.cn/help", "https://velmora.cn/help"},
      {"  http://velmora.cn/a b \t\n", "http://velmora.cn/a b"},
      {"HTTPS://velmora.cn", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"https://velmora.cn/\x01", std::nullopt},
      {"https://velmora.cn/a\x7f", std::nullopt},
      {"https://velmora.cn/\xc2\x85", std::nullopt},  // U+0085
      {"https://velmora.cn/\xc2\xa0ok", "https://velmora.cn/\xc2\xa0ok"},  // U+00A0 is no control character
      {"https://a.cn/" + long_tail, "https://a.cn/" + long_tail},
      {"https://a.cn/" + long_tail + "x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto checked = checked_http_url(c.url);
    if (c.opened) {
      EXPECT_EQ(checked, *c.opened) << c.url;
    } else {
      ASSERT_FALSE(checked) << c.url;
      EXPECT_EQ(checked.error(), kOnlyWebAddressesText) << c.url;
    }
  }
  EXPECT_EQ(open_http_url("ftp://velmora.cn").error(), kOnlyWebAddressesText);
}

}  // namespace
}  // namespace velmora::secondary_windows
