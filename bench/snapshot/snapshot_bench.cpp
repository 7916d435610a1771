// Reading and writing a large snapshot: 10,000 to-dos with 5 steps each, 1,000 notes, 200 tags.
// The read is measured from the parsed tree (what save_snapshot receives) and from text; the write
// as the reply text and as an ordered tree.
#include <benchmark/benchmark.h>

#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::snapshot {
namespace {

AppSnapshot large_snapshot() {
  AppSnapshot s;
  s.schema_version = 10;
  for (int i = 0; i < 200; ++i) {
    s.tags.push_back(TagRecord{"tag-" + std::to_string(i), "标签" + std::to_string(i), "#E8734A", i});
  }
  for (int i = 0; i < 1000; ++i) {
    CategoryRecord c;
    c.id = "note-" + std::to_string(i);
    c.title = "便签 " + std::to_string(i);
    c.kind = 0;
    c.sort_order = i;
    c.content = "<p>" + std::string(400, 'x') + "，这是一段便签正文。</p>";
    c.created_at = "2025-01-02T03:04:05.123+00:00";
    c.updated_at = c.created_at;
    c.float_left = 120.5;
    c.float_top = 80;
    c.tag_ids = {"tag-1", "tag-2"};
    s.categories.push_back(std::move(c));
  }
  for (int i = 0; i < 10000; ++i) {
    TodoRecord t;
    t.id = "0123456789abcdef0123456789ab" + std::to_string(10000 + i);
    t.title = "完成第 " + std::to_string(i) + " 项工作并提交报告";
    t.created_at = "2025-01-02 09:00";
    t.updated_at = "2025-01-03 10:00";
    t.due_date = "2025-01-05 09:00";
    t.remind_at = "2025-01-05 08:45";
    t.notes = "备注：" + std::string(80, 'n');
    t.sort_order = i;
    t.priority = i % 4;
    t.category_id = "cat-todo";
    t.tag_ids = {"tag-" + std::to_string(i % 200)};
    t.repeat_rule = "daily";
    for (int k = 0; k < 5; ++k) {
      TodoStep step;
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
