// The docking engine's cost on the fake window shell:
//   - the CPU the poll thread (with the main-thread work it hands over) takes while the panel sits
//     docked and the pointer stands still, as a share of one core (`--poll-seconds=N`, default 60);
//   - the main-thread time of one docking step against an empty main-thread round trip;
//   - how long after the pointer leaves a rail panel it is folded.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/median_reporter.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/docking/main_thread_call.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmora::panel {
namespace {

using Clock = std::chrono::steady_clock;

const Rect kDocked = rect(900, 25, 380, 775);

// The fake shell with one screen and the main window docked at its right edge, signed in.
struct DockedPanel {
  DockedPanel() {
    shell.set_monitors({platform::Monitor{std::nullopt, rect(0, 0, 1280, 800), rect(0, 25, 1280, 775), 1, true}});
    platform::WindowOptions options;
    options.label = kMainWindowLabel;
    options.size = kDocked.size;
    options.position = kDocked.position;
    (void)shell.create_window(options);
    policy->surface_configured.store(true);
    policy->login_required.store(false);
    shell.set_cursor_position({1100, 400});
    engine = std::make_unique<DockingEngine>(shell, policy, nullptr);
  }

  platform::fake::FakeShell shell;
  std::shared_ptr<app_state::WindowPolicy> policy = std::make_shared<app_state::WindowPolicy>(true, true, 380);
  std::unique_ptr<DockingEngine> engine;
};

void BM_DockingStepOnMain(benchmark::State& state) {
  DockedPanel panel;
  DockingEngine* engine = panel.engine.get();
  for (auto _ : state) {
    benchmark::DoNotOptimize(call_on_main(panel.shell, [engine] { return engine->docking_step({}); }));
  }
}

void BM_EmptyRunOnMain(benchmark::State& state) {
  DockedPanel panel;
  for (auto _ : state) benchmark::DoNotOptimize(panel.shell.run_on_main([] {}));
}

BENCHMARK(BM_DockingStepOnMain)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EmptyRunOnMain)->Repetitions(9)->ReportAggregatesOnly(true);

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Share of one core the running poll thread and its main-thread work take over `seconds`.
double poll_cpu_share(int seconds) {
  DockedPanel panel;
  panel.engine->start();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double cpu_before = process_cpu_seconds();
  const auto wall_before = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = process_cpu_seconds() - cpu_before;
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
  panel.engine->stop();
  return cpu / wall;
}

// Milliseconds from the pointer leaving the expanded rail panel to the panel folded, per try.
std::vector<double> collapse_latencies(int tries) {
  std::vector<double> latencies;
  for (int i = 0; i < tries; ++i) {
    DockedPanel panel;
    panel.engine->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 13 * i));
    const auto left = Clock::now();
    panel.shell.set_cursor_position({200, 400});
    while (panel.shell.window_frame(kMainWindowLabel)->size.width > 100) {
      if (Clock::now() - left > std::chrono::seconds(3)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - left).count());
    panel.engine->stop();
  }
  return latencies;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Takes `--poll-seconds=N` out of the command line.
int take_poll_seconds(int& argc, char** argv) {
  int seconds = 60;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--poll-seconds=", 15) == 0) {
      seconds = std::max(1, std::atoi(argv[i] + 15));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return seconds;
}

}  // namespace
}  // namespace velmora::panel

int main(int argc, char** argv) {
  using namespace velmora::panel;
  const int poll_seconds = take_poll_seconds(argc, argv);
  velmora::bench::MedianReporter reporter;
  velmora::bench::run_interleaved(argc, argv, reporter);
  const double step = reporter.median("BM_DockingStepOnMain");
  const double empty = reporter.median("BM_EmptyRunOnMain");
  std::printf("docking step on the main thread / empty main-thread round trip: %.2f (target < 3)\n",
              empty > 0 ? step / empty : 0.0);

  const auto latencies = collapse_latencies(9);
  std::printf("collapse after the pointer leaves: median %.0f ms, worst %.0f ms (two 80 ms rounds)\n",
              median(latencies), *std::max_element(latencies.begin(), latencies.end()));

  const double share = poll_cpu_share(poll_seconds);
  std::printf("poll thread, docked, pointer still, %d s: %.3f %% of a core (target < 0.5 %%)\n", poll_seconds,
              share * 100);
  return 0;
}
