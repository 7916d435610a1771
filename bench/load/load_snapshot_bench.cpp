// Loading a large account: 10,000 to-dos (each with notes, two steps, a completion change and two
// tags) in 20 lists, read into the snapshot (`load_app_data`), and the whole load_snapshot body on
// top (write guard, privacy status, reply text), then that answer as each road of the bridge sends
// it to the page (the message road quotes the document inside its reply, the document road sends it
// as it is); and, for scale, a plain read of the same to-do and tag rows into records, each column
// copied as it is (the list columns kept as their text).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backup/pending_restore.hpp"
#include "bridge/bridge.hpp"
#include "bench/support/median_reporter.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "storage/database/open_database.hpp"
#include "storage/load/load_app_data.hpp"
#include "storage/load/snapshot_delivery.hpp"

namespace {

using namespace velmora;

constexpr char kFill[] = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO categories(id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_width,float_height,
                       is_float_pinned,is_archived)
SELECT 'c' || i, '清单 ' || i, 1, i, '', '2026-01-01T08:00:00+08:00', '2026-01-01T08:00:00+08:00', 0, 300.0, 340.0, 0, 0
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO tags SELECT 'g' || i, '标签' || i, '#E8734A', i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO todos(id,title,is_done,created_at,completed_at,due_date,reminder_fired,notes,sort_order,priority,
                  category_id,steps_json,completion_time_changes_json,updated_at,progress_percent)
SELECT printf('%08d-0000-4000-8000-000000000000', i), printf('任务 %d：整理本周的会议记录', i), i % 3 = 0,
       '2026-01-01T08:00:00+08:00', CASE WHEN i % 3 = 0 THEN '2026-01-02T09:30:00+08:00' END, '2026-02-01', 0,
       '一些备注文字，说明这件事情的背景。', i, i % 4, 'c' || (i % 20 + 1),
       '[{"id":"s1","title":"第一步","isDone":true,"notes":"","priority":0,"dueDate":null,"remindAt":null,'
       || '"reminderFired":false},{"id":"s2","title":"第二步","isDone":false,"notes":"","priority":0,'
       || '"dueDate":null,"remindAt":null,"reminderFired":false}]',
       CASE WHEN i % 3 = 0 THEN '[{"previousCompletedAt":null,"completedAt":"2026-01-02T09:30:00+08:00",'
                                || '"changedAt":"2026-01-02T09:30:00+08:00"}]' ELSE '[]' END,
       '2026-01-02T09:30:00+08:00', i % 100
FROM n;
INSERT INTO todo_tags SELECT id, 'g' || (sort_order % 30 + 1) FROM todos;
INSERT INTO todo_tags SELECT id, 'g' || ((sort_order + 7) % 30 + 1) FROM todos;
INSERT INTO app_settings VALUES(1, '{"themeId":"warm-order","boardScope":0}');
COMMIT;
)sql";

struct LargeAccount {
  std::filesystem::path folder;
  std::optional<storage::AccountStore> store;
  platform::fake::FakeKeychain keychain;

  LargeAccount() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    auto opened = storage::open_database(folder, velmora::backup::restore_rollback(keychain));
    if (!opened || !opened->connection.exec(kFill)) return;
    store.emplace(std::move(*opened));
  }
  ~LargeAccount() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Runs `load` (true when it read the whole account) on the large account, installed in an account
// slot as the command finds it.
template <class Load>
void load_large_account(benchmark::State& state, Load load) {
  LargeAccount account;
  if (!account.store) return state.SkipWithError("filling the database failed");
  storage::GuardedAccountSlot account_slot;
  {
    auto slot = account_slot.lock();
    (*slot)->store = std::move(*account.store);
    (*slot)->folder = account.folder;
    (*slot)->scope = "bench";
  }
  account.store.reset();
  for (auto _ : state) {
    if (!load(account_slot)) return state.SkipWithError("load failed");
  }
}

void BM_LoadAppData10000Todos(benchmark::State& state) {
  load_large_account(state, [](storage::GuardedAccountSlot& account) {
    auto slot = account.lock();
    auto data = storage::load::load_app_data(*(*slot)->store);
    if (!data || data->todos.size() != 10000) return false;
    benchmark::DoNotOptimize(data->todos.data());
    return true;
  });
}
BENCHMARK(BM_LoadAppData10000Todos)->Unit(benchmark::kMillisecond);

void BM_LoadSnapshotReply10000Todos(benchmark::State& state) {
  load_large_account(state, [](storage::GuardedAccountSlot& account) {
    auto reply = storage::load::load_snapshot_for_window(account, "main");
    if (!reply) return false;
    benchmark::DoNotOptimize(reply->size());
    return true;
  });
}
BENCHMARK(BM_LoadSnapshotReply10000Todos)->Unit(benchmark::kMillisecond);

// `encode` turns the command's answer into what the bridge sends; its size is reported as "bytes".
template <class Encode>
void load_reply_sent(benchmark::State& state, Encode encode) {
  std::size_t sent = 0;
  load_large_account(state, [&](storage::GuardedAccountSlot& account) {
    auto reply = storage::load::load_snapshot_for_window(account, "main");
    if (!reply) return false;
    sent = encode(std::move(reply));
    return sent > 0;
  });
  state.counters["bytes"] = static_cast<double>(sent);
}

void BM_LoadReplyOverTheMessageRoad10000Todos(benchmark::State& state) {
  load_reply_sent(state, [](commands::Result reply) { return bridge::encode_reply(reply).size(); });
}
BENCHMARK(BM_LoadReplyOverTheMessageRoad10000Todos)->Unit(benchmark::kMillisecond);

void BM_LoadReplyOverTheDocumentRoad10000Todos(benchmark::State& state) {
  load_reply_sent(state, [](commands::Result reply) { return bridge::encode_document_reply(std::move(reply)).body.size(); });
}
BENCHMARK(BM_LoadReplyOverTheDocumentRoad10000Todos)->Unit(benchmark::kMillisecond);

// The floor: the to-do rows and their tag links read with plain prepared statements, every column
// copied into the record's field (steps and completion changes as their stored text).
void BM_PlainReadTodos10000(benchmark::State& state) {
  LargeAccount account;
  if (!account.store) return state.SkipWithError("filling the database failed");
  sqlite3* db = account.store->connection.handle();
  const auto text = [](sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
  };
  const auto optional_text = [&](sqlite3_stmt* s, int i) {
    return sqlite3_column_type(s, i) == SQLITE_NULL ? std::optional<std::string>() : text(s, i);
  };
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id,title,is_done,created_at,completed_at,due_date,due_end_date,remind_at,"
                       "reminder_fired,notes,sort_order,priority,category_id,repeat_rule,repeat_series_id,"
                       "repeat_parent_id,steps_json,deleted_at,is_pinned,pin_order,repeat_occurrence_date,"
                       "reminder_acknowledged_at,completion_time_changes_json,updated_at,schedule_has_time,list_id,"
                       "repeat_ahead_count,repeat_content_version,repeat_occurrence_edited,progress_percent,"
                       "title_references_json FROM todos",
                       -1, &s, nullptr);
    std::vector<storage::snapshot::TodoRecord> todos;
    std::vector<std::string> lists;
    while (sqlite3_step(s) == SQLITE_ROW) {
      storage::snapshot::TodoRecord t;
      t.id = text(s, 0);
      t.title = text(s, 1);
      t.is_done = sqlite3_column_int64(s, 2) != 0;
      t.created_at = text(s, 3);
      t.completed_at = optional_text(s, 4);
      t.due_date = optional_text(s, 5);
      t.due_end_date = optional_text(s, 6);
      t.remind_at = optional_text(s, 7);
      t.reminder_fired = sqlite3_column_int64(s, 8) != 0;
      t.notes = text(s, 9);
      t.sort_order = sqlite3_column_int64(s, 10);
      t.priority = sqlite3_column_int64(s, 11);
      t.category_id = text(s, 12);
      t.repeat_rule = optional_text(s, 13);
      t.repeat_series_id = optional_text(s, 14);
      t.repeat_parent_id = optional_text(s, 15);
      lists.push_back(text(s, 16));
      t.deleted_at = optional_text(s, 17);
      t.is_pinned = sqlite3_column_int64(s, 18) != 0;
      t.pin_order = sqlite3_column_int64(s, 19);
      t.repeat_occurrence_date = optional_text(s, 20);
      t.reminder_acknowledged_at = optional_text(s, 21);
      lists.push_back(text(s, 22));
      t.updated_at = optional_text(s, 23);
      t.schedule_has_time = sqlite3_column_int64(s, 24) != 0;
      t.list_id = optional_text(s, 25);
      if (sqlite3_column_type(s, 26) != SQLITE_NULL) t.repeat_ahead_count = sqlite3_column_int64(s, 26);
      t.repeat_content_version = optional_text(s, 27);
      t.repeat_occurrence_edited = sqlite3_column_int64(s, 28) != 0;
      t.progress_percent = static_cast<std::uint8_t>(sqlite3_column_int64(s, 29));
      lists.push_back(text(s, 30));
      todos.push_back(std::move(t));
    }
    sqlite3_finalize(s);
    std::unordered_map<std::string_view, storage::snapshot::TodoRecord*> by_id;
    for (auto& t : todos) by_id.emplace(t.id, &t);
    sqlite3_prepare_v2(db, "SELECT todo_id,tag_id FROM todo_tags ORDER BY todo_id,tag_id", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (auto it = by_id.find(text(s, 0)); it != by_id.end()) it->second->tag_ids.push_back(text(s, 1));
    }
    sqlite3_finalize(s);
    if (todos.size() != 10000) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(todos.data());
  }
}
BENCHMARK(BM_PlainReadTodos10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Prints the medians as usual, then the ratios the load is judged by: the records alone and the
  // whole load_snapshot body against the plain read of the same rows.
  velmora::bench::MedianReporter reporter;
  velmora::bench::run_interleaved(argc, argv, reporter,
                                  {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"});
  if (const double floor = reporter.median("BM_PlainReadTodos10000"); floor > 0) {
    std::printf("ratio to the plain read (medians): records %.2f; load_snapshot %.2f (target < 2)\n",
                reporter.median("BM_LoadAppData10000Todos") / floor,
                reporter.median("BM_LoadSnapshotReply10000Todos") / floor);
  }
  benchmark::Shutdown();
  return 0;
}
