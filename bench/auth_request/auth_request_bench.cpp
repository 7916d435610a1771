// One `auth_http_request` round trip (the engine, its checks, its log events) against the local
// development service, next to the same GET done with plain libcurl; prints the ratio of the medians
// (target < 1.3). Both sides build a new client per request, as the engine does.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>

#include "auth_network/service_request.hpp"
#include "bench/support/median_reporter.hpp"
#include "service_client/http_client.hpp"

namespace {

namespace an = velmora::auth_network;
namespace sc = velmora::service_client;

constexpr const char* kPath = "/v1/account/session";

struct Service {
  pid_t pid = -1;
  std::string host;  // "127.0.0.1:<port>"
  std::string ca_bundle;
  std::filesystem::path state;
};

Service service;

// Starts the development service in a temporary state folder and reads its two start lines.
bool start_service() {
  char folder[] = "/tmp/velmora-auth-bench-XXXXXX";
  if (!mkdtemp(folder)) return false;
  service.state = folder;
  int out[2];
  if (pipe(out) != 0) return false;
  service.pid = fork();
  if (service.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execlp("python3", "python3", VELMORA_DEVSERVICE, "--state", folder, "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[1024];
  while (fgets(line, sizeof line, lines)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.starts_with("devservice: CA bundle ")) service.ca_bundle = text.substr(22);
    if (text.starts_with("devservice: ready https://")) {
      service.host = text.substr(26);
      break;
    }
  }
  // The service's later lines (one per request) go nowhere; keep reading them so it never blocks.
  std::thread([lines] {
    char rest[1024];
    while (fgets(rest, sizeof rest, lines)) {
    }
    fclose(lines);
  }).detach();
  return !service.host.empty() && !service.ca_bundle.empty();
}

void stop_service() {
  if (service.pid > 0) {
    kill(service.pid, SIGTERM);
    waitpid(service.pid, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(service.state, ignored);
}

sc::ServiceSettings settings() { return {service.host, service.host, service.host, service.ca_bundle}; }

void BM_AuthHttpRequest(benchmark::State& state) {
  const an::EngineOptions options{"https://" + service.host,
                                  [](sc::ClientTimeouts t) { return sc::build_client(sc::ProxyUse::system, t, settings()); },
                                  [](sc::ClientTimeouts t) { return sc::build_client(sc::ProxyUse::none, t, settings()); }};
  const an::LogWriter log = [](std::string_view, nlohmann::json context) { benchmark::DoNotOptimize(context); };
  for (auto _ : state) {
    auto result = an::send_service_request({kPath, "GET", std::nullopt, std::string("Bearer bench")}, log, options);
    if (!result || result->status != 401) state.SkipWithError("the exchange failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AuthHttpRequest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_PlainLibcurl(benchmark::State& state) {
  const std::string url = "https://" + service.host + kPath;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    headers = curl_slist_append(headers, "Authorization: Bearer bench");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, service.ca_bundle.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK ||
        (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), status != 401)) {
      state.SkipWithError("the exchange failed");
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_PlainLibcurl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (!start_service()) {
    std::fprintf(stderr, "auth_request_bench: the development service did not start\n");
    stop_service();
    return 1;
  }
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {interleave.data(), repetitions.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  velmora::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const double floor = reporter.median("BM_PlainLibcurl"); floor > 0) {
    std::printf("ratio to plain libcurl (medians): auth_http_request %.2f (target < 1.3)\n",
                reporter.median("BM_AuthHttpRequest") / floor);
  }
  benchmark::Shutdown();
  stop_service();
  return 0;
}
