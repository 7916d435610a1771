// A feedback report with four screenshots of about 7 MB together: every check on the Base64
// texts, the decoding and the assembly of the multipart body, as `feedback_http_request` does it
// before sending. Target: under 60 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/median_reporter.hpp"
#include "feedback_network/feedback_request.hpp"
#include "lib/base64.hpp"

namespace {

namespace fn = velmora::feedback_network;

constexpr std::size_t kImageBytes = 1830000;  // four of them and their heads stay under 7,340,032
constexpr double kTargetMs = 60;

std::vector<fn::FeedbackPart> four_images() {
  std::mt19937 random(7);
  std::vector<fn::FeedbackPart> parts;
  for (int i = 0; i < 4; ++i) {
    std::vector<std::uint8_t> bytes(kImageBytes);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    parts.push_back({"attachment", velmora::lib::base64_encode(bytes), "截图-" + std::to_string(i + 1) + ".png",
                     "image/png"});
  }
  return parts;
}

void BM_FourImageMultipart(benchmark::State& state) {
  const auto parts = four_images();
  std::size_t body_bytes = 0;
  for (auto _ : state) {
    // The call is moved into the check, as the command does; copying the texts is not part of it.
    state.PauseTiming();
    fn::FeedbackCall call{"/v1/feedback", "POST", std::nullopt, parts, "Bearer token", "report-1"};
    state.ResumeTiming();
    auto request = fn::check_feedback_call("main", std::move(call), "pemblor-0123456789abcdef0123456789abcdef");
    if (!request) {
      state.SkipWithError(request.error().c_str());
      break;
    }
    body_bytes = request->body.size();
    benchmark::DoNotOptimize(request->body.data());
  }
  state.counters["bodyBytes"] = static_cast<double>(body_bytes);
}
BENCHMARK(BM_FourImageMultipart)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  velmora::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ms = reporter.median("BM_FourImageMultipart");
  std::printf("four-image multipart body (median): %.2f ms (target < %.0f ms)\n", ms, kTargetMs);
  benchmark::Shutdown();
  return 0;
}
