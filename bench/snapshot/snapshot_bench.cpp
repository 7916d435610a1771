// Reading and writing a large snapshot: 10,000 to-dos with 5 steps each, 1,000 notes, 200 tags.
// The read is measured from the parsed tree (what save_snapshot receives) and from text; the write
// as the reply text and as an ordered tree.
#include <benchmark/benchmark.h>

#include "bench/support/large_snapshot.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::snapshot {
namespace {

using bench::large_snapshot;

const AppSnapshot& snapshot() {
  static const AppSnapshot s = large_snapshot();
  return s;
}

void BM_WriteText(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = serialize_app_snapshot(snapshot());
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WriteOrderedTree(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = app_snapshot_to_json(snapshot());
    benchmark::DoNotOptimize(tree);
  }
}

void BM_ReadFromTree(benchmark::State& state) {
  const Json tree = Json::parse(serialize_app_snapshot(snapshot()));
  for (auto _ : state) {
    auto read = deserialize_app_snapshot(tree);
    if (!read) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(read);
  }
}

void BM_ParseAndReadFromText(benchmark::State& state) {
  const std::string text = serialize_app_snapshot(snapshot());
  for (auto _ : state) {
    auto read = deserialize_app_snapshot(Json::parse(text));
    if (!read) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(read);
  }
}

BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_WriteOrderedTree)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_ReadFromTree)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_ParseAndReadFromText)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly();

}  // namespace
}  // namespace velmora::storage::snapshot

BENCHMARK_MAIN();
