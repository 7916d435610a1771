/*
 * Checks how an account request becomes a run of curl and how the outcome is read back. The first
 * tests take the steps one by one: the argument list, the exit code table, the split of the output
 * into body and status, and the child's environment. The later tests call curl_account_request as
 * a whole, with a program that does not exist or with small shell scripts in curl's place, so
 * checks, process start, exit mapping and parsing run together without a network. The single steps
 * report enum codes, while the whole call reports them as text.
 */
#include <gtest/gtest.h>

#include "auth_network/curl_account_request.hpp"

namespace velmora::auth_network {
namespace {

using C = service_client::NetworkErrorCode;

TEST(CurlAccountRequest, ArgumentsAreFixedAndEndWithTheUrl) {
  // The whole vector is compared, so order counts too: curl honours --disable only as its first
  // argument. "@-" makes curl read the body from standard input, and the --write-out format adds
  // the last line that parse_curl_output splits off.
  EXPECT_EQ(curl_arguments("https://api.example.cn", "/v1/auth/sms/send"),
            (std::vector<std::string>{"--disable", "--silent", "--proto", "=https", "--connect-timeout", "10",
                                      "--max-time", "25", "--max-redirs", "0", "--max-filesize", "262144",
                                      "--request", "POST", "--header", "Content-Type: application/json", "--header",
                                      "Accept: application/json", "--data-binary", "@-", "--write-out",
                                      "\n%{http_code}", "https://api.example.cn/v1/auth/sms/send"}));
}

TEST(CurlAccountRequest, ExitCodesMapToCodes) {
  const struct {
    int exit;
    C code;
  } cases[] = {{35, C::tls_error}, {51, C::tls_error},   {58, C::tls_error},     {60, C::tls_error},
               {28, C::timeout},   {63, C::response_too_large}, {5, C::proxy_error}, {6, C::dns_error},
               {7, C::connect_error}, {1, C::network_error}, {52, C::network_error}, {22, C::network_error}};
  // Exits 1, 22 and 52 share network_error, the general code, while the others in the table keep a
  // more exact one.
  for (const auto& c : cases) EXPECT_EQ(curl_exit_code(c.exit), c.code) << c.exit;
}

TEST(CurlAccountRequest, OutputEndsWithTheStatusLine) {
  // A missing status marks output that must be refused. The split is at the last newline, so "line
  // one\nline two\n599" keeps its inner newline in the body. The status needs three plain digits
  // from 100 to 599, and a body byte that is not UTF-8 spoils an otherwise good answer.
  const struct {
    std::string output;
    std::optional<int> status;
    std::string body;
  } cases[] = {
      {"{\"data\":{}}\n200", 200, "{\"data\":{}}"},
      {"\n404", 404, ""},
      {"line one\nline two\n599", 599, "line one\nline two"},
      {"{}\n100", 100, "{}"},
      {"{}\n0", std::nullopt, ""},
      {"{}\n600", std::nullopt, ""},
      {"{}\n099", std::nullopt, ""},
      {"{}\n20x", std::nullopt, ""},
      {"{}\n", std::nullopt, ""},
      {"200", std::nullopt, ""},
      {"{}\n+200", std::nullopt, ""},
      {"\xFF\n200", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_curl_output(c.output);
    if (!c.status) {
      ASSERT_FALSE(parsed) << c.output;
      EXPECT_EQ(parsed.error(), C::invalid_response);
      continue;
    }
    ASSERT_TRUE(parsed) << c.output;
    EXPECT_EQ(parsed->status, *c.status);
    EXPECT_EQ(parsed->body, c.body);
  }
}

TEST(CurlAccountRequest, TheCaBundleReachesCurlThroughItsEnvironmentOnly) {
  char a[] = "PATH=/usr/bin", b[] = "CURL_CA_BUNDLE=/old.pem", c[] = "https_proxy=http://p:1";
  char* current[] = {a, b, c, nullptr};
  // The inherited bundle entry is dropped and the new one appended, so the child sees one value;
  // the other entries keep their order.
  EXPECT_EQ(curl_environment(current, "/dev/ca.pem"),
            (std::vector<std::string>{"PATH=/usr/bin", "https_proxy=http://p:1", "CURL_CA_BUNDLE=/dev/ca.pem"}));
  // An empty bundle path means no override, and the inherited CURL_CA_BUNDLE stays.
  EXPECT_EQ(curl_environment(current, ""),
            (std::vector<std::string>{"PATH=/usr/bin", "CURL_CA_BUNDLE=/old.pem", "https_proxy=http://p:1"}));
}

TEST(CurlAccountRequest, RefusesOtherPathsAndLargeBodiesBeforeStartingCurl) {
  const CurlRoad road{"/nonexistent/curl", "https://127.0.0.1:1", ""};
  // The program does not exist, so getting INVALID_REQUEST and not CLIENT_ERROR proves that the
  // checks come before the start.
  EXPECT_EQ(curl_account_request(road, "/v1/account/session", "{}", "t").error(), "INVALID_REQUEST");
  EXPECT_EQ(curl_account_request(road, "/v1/auth/sms/send", std::string(16385, ' '), "t").error(), "INVALID_REQUEST");
  // Past the checks, a program that cannot start is a client error.
  EXPECT_EQ(curl_account_request(road, "/v1/auth/sms/send", "{}", "t").error(), "CLIENT_ERROR");
}

TEST(CurlAccountRequest, RunsCurlAndMapsItsExit) {
  // A stand-in for curl that answers from its arguments, so no network is needed.
  const auto script = [](const char* body) {
    // The hash of the body gives different scripts different files, so one does not overwrite
    // another within the test.
    const std::string path = testing::TempDir() + "fake-curl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             std::to_string(std::hash<std::string>{}(body));
    FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\n%s\n", body);
    // The file must be closed before it runs: the text may still sit in the buffer, and Linux
    // refuses to execute a file that is open for writing.
    std::fclose(f);
    std::system(("chmod 700 " + path).c_str());
    return path;
  };
  // The script reads its input to the end, so the caller can write the whole body before the pipe
  // closes. Its output has the shape curl gives with --write-out: body, newline, status.
  const auto echo = script("cat >/dev/null; printf '{\"data\":{\"sent\":true}}\\n200'");
  const auto answer = curl_account_request({echo, "https://h", ""}, "/v1/auth/sms/send", "{}", "tag-1");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "{\"data\":{\"sent\":true}}");
  EXPECT_EQ(answer->tag, "tag-1");

  EXPECT_EQ(curl_account_request({script("cat >/dev/null; exit 60"), "https://h", ""}, "/v1/auth/logout", "{}", "t").error(),
            "TLS_ERROR");
  // The shell kills itself, so there is a signal and no exit code to look up.
  EXPECT_EQ(curl_account_request({script("cat >/dev/null; kill -9 $$"), "https://h", ""}, "/v1/auth/logout", "{}", "t").error(),
            "NETWORK_ERROR");
  // The script ignores --max-filesize, so the reader must enforce the cap itself. 262144 body
  // bytes plus four for the newline and status make 262148; this output is one byte longer.
  EXPECT_EQ(curl_account_request({script("cat >/dev/null; head -c 262149 /dev/zero"), "https://h", ""},
                                 "/v1/auth/logout", "{}", "t")
                .error(),
            "RESPONSE_TOO_LARGE");
  // The CA bundle arrives in the environment.
  const auto env = script("cat >/dev/null; printf '%s\\n200' \"$CURL_CA_BUNDLE\"");
  EXPECT_EQ(curl_account_request({env, "https://h", "/dev/ca.pem"}, "/v1/auth/logout", "{}", "t")->body, "/dev/ca.pem");
}

}  // namespace
}  // namespace velmora::auth_network
