// A console reporter that also keeps each benchmark's median, so a program can print the ratios it
// is judged by after the usual table.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace velmora::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median real time of one benchmark by its function name; 0 when it did not run.
  double median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> medians_;
};

// Runs the program's benchmarks with their repetitions interleaved, so that a change in the
// machine's load hits both sides of a ratio alike. `defaults` are further flags; the program's own
// command line comes after them and wins.
inline void run_interleaved(int argc, char** argv, MedianReporter& reporter,
                            std::initializer_list<const char*> defaults = {}) {
  std::vector<std::string> flags{"--benchmark_enable_random_interleaving=true"};
  flags.insert(flags.end(), defaults.begin(), defaults.end());
  std::vector<char*> args{argv[0]};
  for (auto& flag : flags) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace velmora::bench
