// The engine's rules that need no network: refusals, the retry rule and the request as built.
// Exchanges with a real service are in the harness tests against the development service.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "auth_network/service_request.hpp"

namespace velmora::auth_network {
namespace {

namespace sc = service_client;

TEST(ServiceRequest, RefusalsSendAndLogNothing) {
  std::vector<std::string> events;
  const LogWriter log = [&](std::string_view event, nlohmann::json) { events.emplace_back(event); };
  int clients = 0;
  // Both factories count their calls and then fail, so a request that slipped past the checks
  // would show up in the count and still reach no network.
  const EngineOptions options{"https://127.0.0.1:1",
                              [&](sc::ClientTimeouts) -> std::expected<sc::HttpClient, std::string> {
                                ++clients;
                                return std::unexpected(std::string("not in this test"));
                              },
                              [&](sc::ClientTimeouts) -> std::expected<sc::HttpClient, std::string> {
                                ++clients;
                                return std::unexpected(std::string("not in this test"));
                              }};
  // The refusals cover a method that the path does not allow, a body that is not JSON, one that is
  // over the size limit, and a cursor with a slash in it.
  const ServiceRequest refused[] = {
      {"/v1/account/session", "POST", std::nullopt, std::nullopt},
      {"/v1/auth/sms/send", "POST", std::string("word"), std::nullopt},
      {"/v1/auth/sms/send", "POST", std::string(16385, ' '), std::nullopt},
      {"/v1/feedback/events?after=a/b", "GET", std::nullopt, std::nullopt},
  };
  for (const auto& request : refused) {
    const auto result = send_service_request(request, log, options);
    ASSERT_FALSE(result) << request.path;
    EXPECT_EQ(result.error().code, NetworkErrorCode::invalid_request);
    EXPECT_FALSE(result.error().safe_to_fallback);
    // A refusal carries a trace id of its own, although nothing is logged under it.
    EXPECT_EQ(result.error().trace_id.size(), 32u);
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(clients, 0);
}

TEST(ServiceRequest, AClientThatCannotBeBuiltIsAClientError) {
  std::vector<nlohmann::json> logged;
  // The context is taken by value so that the event name can be stored inside it before it is
  // moved into the list.
  const LogWriter log = [&](std::string_view event, nlohmann::json context) {
    context["event"] = event;
    logged.push_back(std::move(context));
  };
  const auto no_client = [](sc::ClientTimeouts) -> std::expected<sc::HttpClient, std::string> {
    return std::unexpected(std::string("no"));
  };
  // The request itself passes the rules, so the failure can come only from the factories.
  const auto result =
      send_service_request({"/v1/account/session", "GET", std::nullopt, std::nullopt}, log, {"https://h", no_client, no_client});
  ASSERT_FALSE(result);
  // The text is compared, so the order of the keys counts. The trace id is taken from the result
  // because the test cannot know it beforehand.
  EXPECT_EQ(auth_failure_json(result.error()).dump(),
            R"({"code":"CLIENT_ERROR","traceId":")" + result.error().trace_id + R"(","safeToFallback":false})");
  // The start is logged before the client is built, so even this early failure leaves a pair of
  // events.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0]["event"], "auth.request_started");
  EXPECT_EQ(logged[0]["transport"], "native");
  EXPECT_EQ(logged[0]["version"], "1.0.33");
  // The whole object is compared: the factory's own text, "no", must not turn up in the log as an
  // extra field.
  EXPECT_EQ(logged[1], (nlohmann::json{{"event", "auth.request_failed"},
                                       {"traceId", result.error().trace_id},
                                       {"path", "/v1/account/session"},
                                       {"stage", "initialize"},
                                       {"code", "CLIENT_ERROR"}}));
}

TEST(ServiceRequest, DirectRetryOnlyForProxyOrTimeoutWhileConnectingOrARefusal) {
  using S = sc::FailureStage;
  using C = NetworkErrorCode;
  // A retry is allowed only while connecting. Once sending has begun the service may already hold
  // the request, and a second attempt could carry it out twice. For connect_error the system error
  // decides: ECONNREFUSED qualifies, while a reset, another number such as 61 or no number at all
  // does not.
  const struct {
    S stage;
    C code;
    std::optional<int> os_error;
    bool retry;
  } cases[] = {
      {S::connect, C::proxy_error, std::nullopt, true}, {S::connect, C::timeout, std::nullopt, true},
      {S::send, C::timeout, std::nullopt, false},       {S::send, C::proxy_error, std::nullopt, false},
      {S::connect, C::connect_error, ECONNREFUSED, true}, {S::connect, C::connect_error, ECONNRESET, false},
      {S::connect, C::connect_error, 61, false},        {S::connect, C::connect_error, std::nullopt, false},
      {S::connect, C::dns_error, std::nullopt, false},  {S::connect, C::tls_error, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(takes_direct_retry(c.stage, c.code, c.os_error), c.retry)
        << sc::network_error_code_text(c.code) << " " << static_cast<int>(c.stage);
  }
}

TEST(ServiceRequest, BuiltRequestCarriesTheFixedHeadersAndTheBudgetLeft) {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  // The last argument is the moment the request began, from which the budget is counted. Here it
  // has just begun, so almost 30 s are left and the 25 s limit for one attempt decides the
  // timeout.
  const auto post = build_service_request(
      "https://api.example.cn", {"/v1/auth/sms/send", "POST", std::string("{}"), std::string("Bearer t")}, now);
  EXPECT_EQ(post.method, sc::Method::post);
  EXPECT_EQ(post.url, "https://api.example.cn/v1/auth/sms/send");
  // Content-Type goes with a body and Authorization with a credential; the GET below has neither
  // and carries just the first two headers.
  EXPECT_EQ(post.headers, (sc::Headers{{"Accept", "application/json"},
                                       {"X-Pemblor-Client-Version", "1.0.33"},
                                       {"Content-Type", "application/json"},
                                       {"Authorization", "Bearer t"}}));
  EXPECT_EQ(post.body, "{}");
  EXPECT_EQ(post.timeout, milliseconds(25'000));

  const auto get = build_service_request("https://h", {"/v1/account/session", "GET", std::nullopt, std::nullopt},
                                         now - milliseconds(10'000));
  EXPECT_EQ(get.method, sc::Method::get);
  EXPECT_EQ(get.headers.size(), 2u);
  EXPECT_FALSE(get.body);
  // Ten of the 30 s are spent, so at most 20 s remain, which is less than the 25 s of an attempt.
  // The clock runs on between the two calls, so a range is checked instead of an exact value.
  EXPECT_LE(get.timeout, milliseconds(20'000));
  EXPECT_GT(get.timeout, milliseconds(19'000));
  // After 31 s the budget is overdrawn, and the timeout stops at 1 ms instead of going to zero or
  // below. The path "/x" is not on the allow list: building does not repeat that check, so it has
  // to happen earlier.
  EXPECT_EQ(build_service_request("https://h", {"/x", "GET", {}, {}}, now - seconds(31)).timeout, milliseconds(1));
}

// The inbox asks the service to hold the events answer up to the wait: the attempt gets the wait
// and a margin, and the budget grows with it.
TEST(ServiceRequest, AHeldEventsAnswerGetsATimeOutAboveItsWait) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  EXPECT_EQ(request_timeouts("/v1/feedback/events?after=c").attempt, milliseconds(25'000));
  EXPECT_EQ(request_timeouts("/v1/feedback/events?after=c").budget, milliseconds(30'000));
  // With a wait, the attempt gets the wait plus 10 s and the budget the wait plus 15 s: 25 gives
  // 35 and 40.
  EXPECT_EQ(request_timeouts("/v1/feedback/events?after=c&wait=25").attempt, seconds(35));
  EXPECT_EQ(request_timeouts("/v1/feedback/events?after=c&wait=25").budget, seconds(40));
  EXPECT_EQ(request_timeouts("/v1/feedback/events?after=c&wait=30").attempt, seconds(40));
  const auto held = build_service_request("https://h", {"/v1/feedback/events?after=c&wait=25", "GET", {}, {}},
                                          std::chrono::steady_clock::now());
  // Nearly the whole 40 s budget is left, so the 35 s attempt is the smaller value and is used.
  EXPECT_EQ(held.timeout, seconds(35));
}

}  // namespace
}  // namespace velmora::auth_network
