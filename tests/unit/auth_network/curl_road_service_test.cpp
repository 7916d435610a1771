// The curl road with the real /usr/bin/curl against the development service: the fixed arguments,
// the CA bundle through curl's environment, and a foreign CA.
#include <gtest/gtest.h>

#include <filesystem>

#include "auth_network/curl_account_request.hpp"
#include "tests/support/devservice_process.hpp"

namespace velmora::auth_network {
namespace {

TEST(CurlRoadAgainstTheService, AnswersComeBackAndAForeignCaIsATlsError) {
  if (!std::filesystem::exists(kCurlProgram)) GTEST_SKIP() << "no " << kCurlProgram;
  testing::DevServiceProcess service(VELMORA_DEVSERVICE);
  ASSERT_TRUE(service.ready());
  const CurlRoad road{std::string(kCurlProgram), "https://" + service.host(), service.ca_bundle()};

  const auto sent = curl_account_request(road, "/v1/auth/sms/send", R"({"phone":"13800000000","deviceId":"d-1"})", "t-1");
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_EQ(sent->status, 200);
  EXPECT_NE(sent->body.find("\"sent\""), std::string::npos) << sent->body;
  EXPECT_EQ(sent->tag, "t-1");

  // A refusal of the service is a result, with its body.
  const auto wrong = curl_account_request(road, "/v1/auth/password/login",
                                          R"({"phone":"13800000001","password":"x","deviceId":"d-1"})", "t-2");
  ASSERT_TRUE(wrong) << wrong.error();
  EXPECT_GE(wrong->status, 400);
  EXPECT_NE(wrong->body.find("\"error\""), std::string::npos);

  // A bundle without the service's CA (the system's): curl refuses the service.
  const std::string system_bundle = "/etc/ssl/certs/ca-certificates.crt";
  if (std::filesystem::exists(system_bundle)) {
    EXPECT_EQ(curl_account_request({road.program, road.base_url, system_bundle}, "/v1/auth/sms/send", "{}", "t-3").error(),
              "TLS_ERROR");
  }
}

}  // namespace
}  // namespace velmora::auth_network
