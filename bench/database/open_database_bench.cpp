// Opening an existing, current account database: the path every start and every account mount
// takes (folder check, connection settings, schema probe, privacy row, cloud tables).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "backup/pending_restore.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "storage/database/open_database.hpp"

namespace {

using namespace velmora;

std::filesystem::path make_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void BM_OpenExistingDatabase(benchmark::State& state) {
  platform::fake::FakeKeychain keychain;
  const auto folder = make_folder();
  {
    auto store = storage::open_database(folder, velmora::backup::restore_rollback(keychain));
    if (!store) {
      state.SkipWithError("first open failed");
      return;
    }
    // A realistic amount of data: the open should not depend on it.
    (void)store->connection.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
        " INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, category_id)"
        " SELECT 't' || i, printf('任务 %d', i), 0, '2026-01-01T08:00:00+08:00', 0, '', i, 0, 'c' FROM n;");
  }
  for (auto _ : state) {
    auto store = storage::open_database(folder, velmora::backup::restore_rollback(keychain));
    if (!store) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(store->connection.handle());
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
