// The page-to-native leg of a full save: the page message carrying a large account (10,000 to-dos
// with 5 steps each, 1,000 notes, 200 tags; about 19 MB of text) read into the message tree and
// then into the snapshot's records, as the bridge and the save command's argument reader do. The
// library's own parser over the same text is measured for comparison.
#include <benchmark/benchmark.h>

#include "bridge/bridge.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace {

using velmora::bridge::Json;
namespace snap = velmora::storage::snapshot;

snap::AppSnapshot large_snapshot() {
  snap::AppSnapshot s;
  s.schema_version = 10;
  for (int i = 0; i < 200; ++i) {
    s.tags.push_back(snap::TagRecord{"tag-" + std::to_string(i), "标签" + std::to_string(i), "#E8734A", i});
  }
  for (int i = 0; i < 1000; ++i) {
    snap::CategoryRecord c;
    c.id = "note-" + std::to_string(i);
    c.title = "便签 " + std::to_string(i);
    c.kind = 0;
    c.sort_order = i;
    c.content = "<p>" + std::string(400, 'x') + "，这是一段便签正文。\"引用\"</p>";
    c.created_at = "2025-01-02T03:04:05.123+00:00";
    c.updated_at = c.created_at;
    c.float_left = 120.5;
    c.float_top = 80;
    c.tag_ids = {"tag-1", "tag-2"};
    s.categories.push_back(std::move(c));
  }
  for (int i = 0; i < 10000; ++i) {
    snap::TodoRecord t;
    t.id = "0123456789abcdef0123456789ab" + std::to_string(10000 + i);
    t.title = "完成第 " + std::to_string(i) + " 项工作并提交报告";
    t.created_at = "2025-01-02 09:00";
    t.updated_at = "2025-01-03 10:00";
    t.due_date = "2025-01-05 09:00";
    t.remind_at = "2025-01-05 08:45";
    t.notes = "备注：" + std::string(80, 'n') + "\n第二行";
    t.sort_order = i;
    t.priority = i % 4;
    t.category_id = "cat-todo";
    t.tag_ids = {"tag-" + std::to_string(i % 200)};
    t.repeat_rule = "daily";
    for (int k = 0; k < 5; ++k) {
      snap::TodoStep step;
      step.id = t.id + "-s" + std::to_string(k);
      step.title = "子任务 " + std::to_string(k);
      step.priority = k % 4;
      step.extras["createdAt"] = "2025-01-02 09:00";
      step.extras["parentStepId"] = nullptr;
      t.steps.push_back(std::move(step));
    }
    s.todos.push_back(std::move(t));
  }
  s.settings = Json{{"activeCategoryId", "cat-todo"}, {"themeId", "warm-order"}, {"uiScalePercent", 100}};
  return s;
}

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
