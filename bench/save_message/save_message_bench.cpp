// The page-to-native leg of a full save: the page message carrying a large account (10,000 to-dos
// with 5 steps each, 1,000 notes, 200 tags; about 19 MB of text) read into the message tree and
// then into the snapshot's records, as the bridge and the save command's argument reader do. The
// library's own parser over the same text is measured for comparison.
#include <benchmark/benchmark.h>

#include "bench/support/large_snapshot.hpp"
#include "bridge/bridge.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace {

using velmora::bridge::Json;
namespace snap = velmora::storage::snapshot;
using velmora::bench::large_snapshot;


const std::string& message() {
  static const std::string text =
      R"({"key":"0123456789abcdef","cmd":"save_snapshot","args":{"snapshot":)" +
      snap::serialize_app_snapshot(large_snapshot()) + "}}";
  return text;
}

// Message text to records: what runs before the save itself can start.
void BM_MessageToRecords(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = velmora::bridge::parse_message(message());
    if (!parsed) {
      state.SkipWithError("message refused");
      return;
    }
    auto records = snap::deserialize_app_snapshot(parsed->args["snapshot"]);
    if (!records) {
      state.SkipWithError("snapshot refused");
      return;
    }
    benchmark::DoNotOptimize(records->todos.data());
    // Freeing the tree and the records happens after the reply; it is not counted.
    state.PauseTiming();
    parsed->args = nullptr;
    *records = snap::AppSnapshot();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(message().size());
}
BENCHMARK(BM_MessageToRecords)->Unit(benchmark::kMillisecond);

void BM_ParseMessage(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = velmora::bridge::parse_message(message());
    benchmark::DoNotOptimize(parsed);
    state.PauseTiming();
    if (parsed) parsed->args = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParseMessage)->Unit(benchmark::kMillisecond);

// For scale: the library's parser into a tree.
void BM_LibraryParse(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = Json::parse(message(), nullptr, false);
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    tree = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LibraryParse)->Unit(benchmark::kMillisecond);

}  // namespace
