// One `auth_http_request` round trip (the engine, its checks, its log events) against the local
// development service, next to the same GET done with plain libcurl; prints the ratio of the medians
// (target < 1.3). Both sides build a new client per request, as the engine does; the engine's log
// events are written to a log file as in the program.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "auth_network/service_request.hpp"
#include "bench/support/median_reporter.hpp"
#include "diagnostics/log.hpp"
#include "service_client/http_client.hpp"
#include "tests/support/devservice_process.hpp"

namespace {

namespace an = velmora::auth_network;
namespace sc = velmora::service_client;

constexpr const char* kPath = "/v1/account/session";

velmora::testing::DevServiceProcess* service = nullptr;

sc::ServiceSettings settings() { return {service->host(), service->host(), service->host(), service->ca_bundle()}; }

void BM_AuthHttpRequest(benchmark::State& state) {
  const an::EngineOptions options{"https://" + service->host(),
                                  [](sc::ClientTimeouts t) { return sc::build_client(sc::ProxyUse::system, t, settings()); },
                                  [](sc::ClientTimeouts t) { return sc::build_client(sc::ProxyUse::none, t, settings()); }};
  // The events go to a real log file, as the command writes them.
  const an::LogWriter log = [](std::string_view event, nlohmann::json context) {
    velmora::diagnostics::write_log_line(service->state() / "home", event, std::move(context));
  };
  for (auto _ : state) {
    auto result = an::send_service_request({kPath, "GET", std::nullopt, std::string("Bearer bench")}, log, options);
    if (!result || result->status != 401) state.SkipWithError("the exchange failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AuthHttpRequest)->Unit(benchmark::kMillisecond)->Iterations(40);

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_PlainLibcurl(benchmark::State& state) {
  const std::string url = "https://" + service->host() + kPath;
  for (auto _ : state) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    headers = curl_slist_append(headers, "Authorization: Bearer bench");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, service->ca_bundle().c_str());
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
BENCHMARK(BM_PlainLibcurl)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  velmora::testing::DevServiceProcess running(VELMORA_DEVSERVICE);
  if (!running.ready()) {
    std::fprintf(stderr, "auth_request_bench: the development service did not start\n");
    return 1;
  }
  service = &running;
  velmora::bench::MedianReporter reporter;
  velmora::bench::run_interleaved(argc, argv, reporter,
                                  {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"});
  if (const double floor = reporter.median("BM_PlainLibcurl"); floor > 0) {
    std::printf("ratio to plain libcurl (medians): auth_http_request %.2f (target < 1.3)\n",
                reporter.median("BM_AuthHttpRequest") / floor);
  }
  benchmark::Shutdown();
  return 0;
}
