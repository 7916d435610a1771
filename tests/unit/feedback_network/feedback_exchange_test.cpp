// The exchange's rules that need no service: the request as built, clients that cannot be built,
// and a connection refused on both attempts. Exchanges with a service are in the harness tests
// against the development service.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "feedback_network/feedback_exchange.hpp"
#include "feedback_network/feedback_texts.hpp"

namespace velmora::feedback_network {
namespace {

namespace sc = service_client;
using namespace std::chrono_literals;

// A loopback port nobody listens on.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind lets the system choose a free one. getsockname then tells
  // which it was. The socket never listens and is closed, so connecting to that port is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is stored in network byte order and must be converted before it goes into a URL.
  return ntohs(address.sin_port);
}

// The smallest request: a GET without a key, content type or body. Tests add only what they need.
FeedbackRequest list_request() {
  FeedbackRequest request;
  request.path = "/v1/feedback";
  request.authorization = "Bearer t";
  return request;
}

TEST(FeedbackExchange, RequestCarriesTheFeedbackHeaders) {
  FeedbackRequest request = list_request();
  request.post = true;
  request.path = "/v1/feedback/fb1/status";
  request.idempotency_key = "key-1";
  request.content_type = "application/json";
  request.body = "{}";
  request.timeout = 35s;
  const auto built = build_feedback_request("https://api.example.cn", request);
  EXPECT_EQ(built.method, sc::Method::post);
  EXPECT_EQ(built.url, "https://api.example.cn/v1/feedback/fb1/status");
  // The comparison covers the complete header list, so an extra or missing header fails as well as
  // a wrong value.
  EXPECT_EQ(built.headers, (sc::Headers{{"Authorization", "Bearer t"},
                                        {"Accept", "application/json"},
                                        {"X-Pemblor-Client-Version", "1.0.33"},
                                        {"Idempotency-Key", "key-1"},
                                        {"Content-Type", "application/json"}}));
  EXPECT_EQ(built.body, "{}");
  EXPECT_EQ(built.timeout, 35s);

  const auto get = build_feedback_request("https://h", list_request());
  EXPECT_EQ(get.method, sc::Method::get);
  // Only the authorization, accept and client version headers remain. Fields that were not set are
  // left out and not sent with empty values.
  EXPECT_EQ(get.headers.size(), 3u);
  EXPECT_FALSE(get.body);
}

TEST(FeedbackExchange, FailuresBeforeAnAnswerKeepTheContentForLater) {
  const std::string refused = "https://127.0.0.1:" + std::to_string(closed_port());
  const sc::ServiceSettings settings{"127.0.0.1", "127.0.0.1", "127.0.0.1", ""};
  // Both factories below record each call here, including the one that fails, so the size tells
  // how many clients were asked for.
  std::vector<sc::ClientTimeouts> built;
  const sc::ClientFactory real = [&](sc::ClientTimeouts t) {
    built.push_back(t);
    // A working client without a proxy, so a refusal comes from the closed port itself.
    return sc::build_client(sc::ProxyUse::none, t, settings);
  };
  // The return type is spelled out because the lambda returns only an unexpected value, from which
  // the expected type could not be deduced.
  const sc::ClientFactory none = [&](sc::ClientTimeouts t) -> std::expected<sc::HttpClient, std::string> {
    built.push_back(t);
    return std::unexpected(std::string("no client"));
  };

  // The road holds the base address, then the factory for the first client and the one for the
  // direct client.
  struct Case {
    const char* name;
    sc::ServiceRoad road;
    std::string want;
    std::size_t clients;
  };
  // A first client that cannot be built ends the exchange at once, with one factory call. A
  // refused connection leads to a second attempt with the direct client, so two are asked for. The
  // error then depends on that second step: it either could not be built or was refused as well.
  const Case cases[] = {
      {"no first client", {refused, none, real}, kClientFailedText, 1},
      {"no direct client", {refused, real, none}, kClientFailedText, 2},
      {"refused twice", {refused, real, real}, kConnectFailedText, 2},
  };
  for (const auto& c : cases) {
    built.clear();
    FeedbackRequest request = list_request();
    request.timeout = 37s;
    auto answer = send_feedback_request(request, c.road);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_EQ(answer.error(), c.want) << c.name;
    // Must stop the test on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(built.size(), c.clients) << c.name;
    EXPECT_EQ(built.front().overall, 37s) << c.name << ": the client's limit follows the request's";
  }
}

}  // namespace
}  // namespace velmora::feedback_network
