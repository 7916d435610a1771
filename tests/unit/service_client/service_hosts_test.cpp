#include <gtest/gtest.h>

#include "service_client/service_hosts.hpp"

namespace velmora::service_client {
namespace {

const ServiceSettings kSettings{"api.example.cn", "www.example.cn", "example.cn", ""};
const ServiceSettings kLocal{"127.0.0.1:8443", "localhost:8443", "localhost", ""};

TEST(ServiceHosts, OnlyHttpsUrlsOnTheThreeHostsWithoutCredentials) {
  const struct {
    const char* url;
    const ServiceSettings& settings;
    bool service;
  } cases[] = {
      {"https://api.example.cn/v1/account/session", kSettings, true},
      {"https://www.example.cn/", kSettings, true},
      {"https://example.cn", kSettings, true},
      {"https://API.Example.CN/x", kSettings, true},
      {"https://api.example.cn:443/x", kSettings, true},
      {"https://api.example.cn:8443/x", kSettings, false},
      {"http://api.example.cn/x", kSettings, false},
      {"https://user@api.example.cn/x", kSettings, false},
      {"https://user:secret@api.example.cn/x", kSettings, false},
      {"https://evil.example.cn/x", kSettings, false},
      {"https://api.example.cn.evil.com/x", kSettings, false},
      {"https://example.cn@evil.com/x", kSettings, false},
      {"not a url", kSettings, false},
      {"", kSettings, false},
      {"https://127.0.0.1:8443/v1/feedback", kLocal, true},
      {"https://127.0.0.1/v1/feedback", kLocal, false},
      {"https://localhost:8443/", kLocal, true},
      {"https://localhost/", kLocal, true},
      {"https://127.0.0.1:9999/", kLocal, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_service_host_url(c.url, c.settings), c.service) << c.url;
}

TEST(ServiceHosts, RedirectsFollowServiceHostsOnlyAndAtMostFiveTimes) {
  EXPECT_EQ(follow_service_redirect({"https://www.example.cn/next", 0}, kSettings), RedirectDecision::follow);
  EXPECT_EQ(follow_service_redirect({"https://www.example.cn/next", 4}, kSettings), RedirectDecision::follow);
  EXPECT_EQ(follow_service_redirect({"https://elsewhere.example/next", 0}, kSettings), RedirectDecision::stop);
  EXPECT_EQ(follow_service_redirect({"http://api.example.cn/next", 1}, kSettings), RedirectDecision::stop);
  for (const char* target : {"https://www.example.cn/next", "https://elsewhere.example/next"}) {
    const auto fifth = follow_service_redirect({target, 5}, kSettings);
    ASSERT_FALSE(fifth) << target;
    EXPECT_EQ(fifth.error(), "too many redirects");
  }
}

}  // namespace
}  // namespace velmora::service_client
