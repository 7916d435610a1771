// Abandoning the transfers at the end of the program: a request the other side holds open ends
// within about a second, and later ones fail at once. The switch has no way back, so the test runs
// in a child process of its own.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "service_client/http_client.hpp"

namespace velmora::service_client {
namespace {

using namespace std::chrono_literals;

// A port that takes connections and never says a word: a TLS handshake there waits for ever.
int silent_listener(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::exit(3);
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::expected<HttpAnswer, TransportError> ask(int port) {
  auto client = build_direct_client();
  if (!client) std::exit(4);
  HttpRequest request;
  request.url = "https://127.0.0.1:" + std::to_string(port) + "/v1/feedback/events";
  request.timeout = 20s;
  return send_request(*client, request, 1024);
}

// Exits 0 when both requests ended as they should, else with the number of the check that failed.
[[noreturn]] void abandon_while_a_request_waits() {
  int port = 0;
  const int listener = silent_listener(port);
  auto waiting = std::async(std::launch::async, [port] { return ask(port); });
  if (waiting.wait_for(500ms) != std::future_status::timeout) std::exit(5);  // it must be waiting

  const auto abandoned = std::chrono::steady_clock::now();
  abandon_transfers();
  if (waiting.wait_for(3s) != std::future_status::ready) std::exit(6);
  if (waiting.get().has_value()) std::exit(7);

  const auto later = std::chrono::steady_clock::now();
  if (ask(port).has_value() || std::chrono::steady_clock::now() - later > 500ms) std::exit(8);
  ::close(listener);
  std::exit(std::chrono::steady_clock::now() - abandoned < 4s ? 0 : 9);
}

TEST(AbandonedTransfers, ARequestHeldOpenEndsSoonAndLaterOnesFailAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(abandon_while_a_request_waits(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora::service_client
