/*
 * Checks which host texts are accepted and how environment values replace the fields of a settings
 * object. The override tests hand settings_with_environment a look-up backed by a map, so the
 * process environment plays no part. The merged settings are compared whole, and in one case
 * turned into a base URL.
 */
#include <gtest/gtest.h>

#include <map>

#include "service_client/service_settings.hpp"

namespace velmora::service_client {
namespace {

TEST(ServiceSettings, HostsAreNamesOrAddressesWithAnOptionalPort) {
  // A port must lie in 1 to 65535, so 0 and 65536 fail, and a colon with nothing after it fails
  // too. An IPv6 address is taken in brackets, and the bracket must close.
  const struct {
    const char* host;
    bool valid;
  } cases[] = {
      {"api.velmora.cn", true},   {"localhost", true},       {"127.0.0.1:8443", true}, {"[::1]:443", true},
      {"[::1]", true},            {"a-b.example", true},     {"", false},              {"api.velmora.cn:", false},
      {"host:0", false},          {"host:65536", false},     {"host:12a", false},      {"-bad.example", false},
      {"bad-.example", false},    {"a..b", false},           {"user@host", false},     {"host/path", false},
      {"https://host", false},    {"[::1", false},           {"[zz]", false},          {"host:443:1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_service_host(c.host), c.valid) << c.host;
}

TEST(ServiceSettings, TheEnvironmentOverridesEachSettingItSets) {
  const ServiceSettings base{"api.example.cn", "www.example.cn", "example.cn", ""};
  const auto with = [&](std::map<std::string, std::string> environment) {
    return settings_with_environment(base, [&](std::string_view name) -> std::optional<std::string> {
      const auto found = environment.find(std::string(name));
      // An absent name gives nullopt, which keeps the base value; an empty map therefore returns
      // base unchanged.
      if (found == environment.end()) return std::nullopt;
      return found->second;
    });
  };
  EXPECT_EQ(with({}), base);
  EXPECT_EQ(with({{"VELMORA_SERVICE_API_HOST", "127.0.0.1:9443"}, {"VELMORA_SERVICE_CA_BUNDLE", "/tmp/ca.pem"}}),
            (ServiceSettings{"127.0.0.1:9443", "www.example.cn", "example.cn", "/tmp/ca.pem"}));
  EXPECT_EQ(with({{"VELMORA_SERVICE_WEB_HOST", "localhost:1"}, {"VELMORA_SERVICE_DOMAIN", "localhost"}}),
            (ServiceSettings{"api.example.cn", "localhost:1", "localhost", ""}));
  // A host that is not a host is ignored rather than sending requests somewhere unexpected.
  EXPECT_EQ(with({{"VELMORA_SERVICE_API_HOST", "evil.example/path?"}}), base);
  EXPECT_EQ(service_base_url(with({{"VELMORA_SERVICE_API_HOST", "[::1]:8443"}})), "https://[::1]:8443");
}

}  // namespace
}  // namespace velmora::service_client
