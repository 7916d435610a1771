// Loading a large account: 10,000 to-dos (each with notes, two steps, a completion change and two
// tags) in 20 lists, read into the snapshot (`load_app_data`), and the whole load_snapshot body on
// top (write guard, privacy status, reply tree).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "backup/pending_restore.hpp"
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

void BM_LoadAppData10000Todos(benchmark::State& state) {
  LargeAccount account;
  if (!account.store) return state.SkipWithError("filling the database failed");
  for (auto _ : state) {
    auto data = storage::load::load_app_data(*account.store);
    if (!data || data->todos.size() != 10000) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data->todos.data());
  }
}
BENCHMARK(BM_LoadAppData10000Todos)->Unit(benchmark::kMillisecond);

void BM_LoadSnapshotReply10000Todos(benchmark::State& state) {
  LargeAccount account;
  if (!account.store) return state.SkipWithError("filling the database failed");
  app_state::AppState app_state({}, {});
  {
    auto slot = app_state.lock_account_slot();
    (*slot)->store = std::move(*account.store);
    (*slot)->folder = account.folder;
    (*slot)->scope = "bench";
  }
  account.store.reset();
  for (auto _ : state) {
    auto reply = storage::load::load_snapshot_for_window(app_state, "main");
    if (!reply) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(reply->size());
  }
}
BENCHMARK(BM_LoadSnapshotReply10000Todos)->Unit(benchmark::kMillisecond);

}  // namespace
