// Cost of one diagnostics line: formatting alone, the whole direct write (folder check, size check,
// open-append-close, rotations included as they come), and a queued send.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "diagnostics/log.hpp"

namespace {

namespace fs = std::filesystem;
using velmora::diagnostics::Json;

Json typical_context() {
  return Json{{"previousExitUnclean", false}, {"plannedUpgrade", false}, {"version", "1.0.33"}};
}

void BM_FormatLogLine(benchmark::State& state) {
  const Json context = typical_context();
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::diagnostics::format_log_line("2024-03-05T12:06:07.123+08:00", "app.session_started", context));
  }
}
BENCHMARK(BM_FormatLogLine);

void BM_WriteLogLine(benchmark::State& state) {
  const fs::path home = fs::temp_directory_path() / ("velmora-log-bench-" + std::to_string(::getpid()));
  fs::remove_all(home);
  for (auto _ : state) {
    velmora::diagnostics::write_log_line(home, "app.session_started", typical_context());
  }
  state.SetItemsProcessed(state.iterations());
  fs::remove_all(home);
}
BENCHMARK(BM_WriteLogLine);

void BM_QueueLogEvent(benchmark::State& state) {
  // No writer: after 64 records every send is the drop path, the cost a producer sees when the
  // writer stalls. The first 64 measure the accepting path.
  auto channel = velmora::diagnostics::make_log_channel();
  for (auto _ : state) {
    velmora::diagnostics::queue_log_event(channel.sender, "window.activation_requested", Json{{"id", 1}});
  }
}
BENCHMARK(BM_QueueLogEvent);

}  // namespace
