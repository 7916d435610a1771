// Saving a large account: 10,000 to-dos with 5 steps each, 1,000 notes and 200 tags, when nothing
// changed, when one to-do changed and when every to-do changed; and, for scale, the same rows
// written by plain prepared inserts into emptied tables in one transaction.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "backup/pending_restore.hpp"
#include "bench/support/median_reporter.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "storage/database/open_database.hpp"
#include "storage/save/record_tables.hpp"
#include "storage/save/snapshot_writer.hpp"
#include "storage/snapshot/record_writers.hpp"

namespace {

namespace fs = std::filesystem;
namespace snap = velmora::storage::snapshot;
using velmora::storage::AccountStore;

// Builds the same rows on each call, with fixed ids and dates, so the save benchmarks and the
// plain inserts write equal data. The result holds 1,001 categories: one list and the 1,000 notes.
// Every to-do names list-0 as its category.
snap::AppSnapshot large_snapshot() {
  snap::AppSnapshot s;
  snap::CategoryRecord list;
  list.id = "list-0";
  list.title = "待办";
  list.created_at = list.updated_at = "2026-01-01T00:00:00.000Z";
  s.categories.push_back(list);
  for (int i = 0; i < 1000; ++i) {
    // Copying the list gives the note its timestamps; the fields set below replace the rest that
    // must differ. Sort orders run from 1 for note-0 to 1000 for note-999.
    snap::CategoryRecord note = list;
    note.id = "note-" + std::to_string(i);
    note.kind = 0;
    note.title = "便签 " + std::to_string(i);
    note.content = std::string(400, 'n');
    note.sort_order = i + 1;
    s.categories.push_back(note);
  }
  for (int i = 0; i < 200; ++i) {
    s.tags.push_back({"tag-" + std::to_string(i), "标签" + std::to_string(i), "#E8734A", i});
  }
  for (int i = 0; i < 10000; ++i) {
    snap::TodoRecord t;
    t.id = "todo-" + std::to_string(i);
    t.title = "待办事项 " + std::to_string(i);
    t.created_at = "2026-01-01T00:00:00.000Z";
    t.updated_at = "2026-01-02T00:00:00.000Z";
    t.due_date = "2026-03-01";
    t.notes = std::string(80, 'x');
    t.sort_order = i;
    t.category_id = "list-0";
    // The two tags of a to-do always differ: they would be equal only if 6 * i + 3 were a multiple
    // of 200, and that sum is odd. So no (to-do, tag) pair repeats among the 20,000 links. For i =
    // 30 the tags are tag-30 and tag-13 (213 % 200).
    t.tag_ids = {"tag-" + std::to_string(i % 200), "tag-" + std::to_string((i * 7 + 3) % 200)};
    for (int k = 0; k < 5; ++k) {
      snap::TodoStep step;
      step.id = t.id + ":step:" + std::to_string(k);
      step.title = "步骤 " + std::to_string(k);
      t.steps.push_back(step);
    }
    s.todos.push_back(std::move(t));
  }
  s.settings = {{"activeCategoryId", "list-0"}};
  return s;
}

// A database of its own in a temporary folder, removed with the object. The keychain is declared
// before the store, so it is built before open_database needs it and is destroyed after the store.
struct Account {
  fs::path folder;
  velmora::platform::fake::FakeKeychain keychain;
  std::optional<AccountStore> store;

  Account() {
    // The random number keeps runs from sharing a folder, so a benchmark does not start on rows
    // left by another.
    folder = fs::temp_directory_path() / ("velmora-save-bench-" + std::to_string(std::random_device{}()));
    store.emplace(std::move(velmora::storage::open_database(folder, velmora::backup::restore_rollback(keychain)).value()));
  }
  ~Account() {
    // The store is destroyed first, so the database is no longer held open when its folder is
    // deleted. The error_code overload keeps a failed removal from throwing out of the destructor;
    // the folder then stays behind.
    store.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

void save_or_fail(benchmark::State& state, AccountStore& store, const snap::AppSnapshot& s) {
  // SkipWithError records the failure but does not leave the calling function. If the save before
  // the loop in time_saves fails, that loop runs no iterations.
  if (auto done = velmora::storage::save::store_snapshot(store, s); !done) state.SkipWithError(done.error().detail.c_str());
}

// The save command copies the log into the database file after its reply; so does the bench,
// outside the measured time.
void checkpoint_untimed(benchmark::State& state, AccountStore& store) {
  state.PauseTiming();
  velmora::storage::save::checkpoint_after_save(store);
  state.ResumeTiming();
}

// Saves the large snapshot once untimed, then once per iteration after `change` (given the round
// number). The copy of the log that follows a save is timed only with `count_log_copy`, as the
// plain inserts' commit counts its own.
template <class Change>
void time_saves(benchmark::State& state, Change change, bool count_log_copy = false) {
  Account account;
  auto s = large_snapshot();
  // Fills the new database, so the timed saves meet rows that are already stored; without it the
  // first round would measure a first write of everything.
  save_or_fail(state, *account.store, s);
  int round = 0;
  for (auto _ : state) {
    // Rounds count from 1 in each call. The change runs inside the measured time, so rewriting
    // 10,000 dates is part of the all-changed result.
    change(s, ++round);
    save_or_fail(state, *account.store, s);
    if (count_log_copy) {
      velmora::storage::save::checkpoint_after_save(*account.store);
    } else {
      checkpoint_untimed(state, *account.store);
    }
  }
}

void change_every_todo(snap::AppSnapshot& s, int round) {
  // The day stays between 10 and 19, so it has two digits: round 1 gives 2026-02-11, round 9 gives
  // 19 and round 10 gives 10. Consecutive rounds never give the same date, so each to-do differs
  // from what the previous save stored.
  for (auto& t : s.todos) t.updated_at = "2026-02-" + std::to_string(10 + round % 10) + "T00:00:00.000Z";
}

void BM_SaveUnchanged(benchmark::State& state) {
  time_saves(state, [](snap::AppSnapshot&, int) {});
}
// The repetitions are what produce a median; MedianReporter keeps only that aggregate.
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveOneChanged(benchmark::State& state) {
  // The round number makes the title new each time. A constant title would leave nothing changed
  // from the second round on.
  time_saves(state, [](snap::AppSnapshot& s, int round) { s.todos[5000].title = "changed " + std::to_string(round); });
}
BENCHMARK(BM_SaveOneChanged)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveAllChanged(benchmark::State& state) { time_saves(state, change_every_todo); }
BENCHMARK(BM_SaveAllChanged)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveAllChangedWithCheckpoint(benchmark::State& state) { time_saves(state, change_every_todo, true); }
BENCHMARK(BM_SaveAllChangedWithCheckpoint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: the same rows into emptied tables with plain prepared inserts, one transaction.
void BM_PlainPreparedInserts(benchmark::State& state) {
  Account account;
  const auto s = large_snapshot();
  auto& c = account.store->connection;
  // Deletes start with the links and end with the categories, and inserts go the other way, so no
  // row ever names one that is absent. Emptying the tables, preparing the statements and
  // committing are all measured.
  for (auto _ : state) {
    (void)c.exec("BEGIN; DELETE FROM todo_tags; DELETE FROM todos; DELETE FROM tags; DELETE FROM categories;");
    {
      // Columns that are the same for every row are literals, leaving seven values to bind. The
      // enclosing block ends the life of all four statements before COMMIT runs.
      auto ins = c.prepare(
          "INSERT INTO categories(id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_left,"
          "float_top,float_width,float_height,is_float_pinned,is_archived,archived_at,archived_from_index,"
          "rail_pin_order,deleted_at,tag_ids_json,title_references_json) VALUES "
          "(?1,?2,?3,?4,?5,?6,?7,0,NULL,NULL,300,340,0,0,NULL,NULL,0,NULL,'[]','[]')").value();
      for (const auto& x : s.categories) {
        (void)ins.bind_text(1, x.id);
        (void)ins.bind_text(2, x.title);
        (void)ins.bind_int64(3, x.kind);
        (void)ins.bind_int64(4, x.sort_order);
        (void)ins.bind_text(5, x.content);
        (void)ins.bind_text(6, x.created_at);
        (void)ins.bind_text(7, x.updated_at);
        (void)ins.run();
      }
      auto tag = c.prepare("INSERT INTO tags(id,name,color,sort_order) VALUES (?1,?2,?3,?4)").value();
      for (const auto& x : s.tags) {
        (void)tag.bind_text(1, x.id);
        (void)tag.bind_text(2, x.name);
        (void)tag.bind_text(3, x.color);
        (void)tag.bind_int64(4, x.sort_order);
        (void)tag.run();
      }
      // Steps are stored as JSON text in the to-do's own row, so building that text is part of the
      // measured time; BM_SerializeSteps shows that share alone.
      auto todo = c.prepare(
          "INSERT INTO todos(id,title,is_done,created_at,due_date,reminder_fired,notes,sort_order,priority,"
          "category_id,steps_json,completion_time_changes_json,updated_at,progress_percent,title_references_json)"
          " VALUES (?1,?2,0,?3,?4,0,?5,?6,0,?7,?8,?9,?10,0,'[]')").value();
      auto link = c.prepare("INSERT INTO todo_tags(todo_id,tag_id) VALUES (?1,?2)").value();
      // due_date and updated_at are dereferenced without a test, which relies on large_snapshot
      // setting both on every to-do.
      for (const auto& x : s.todos) {
        (void)todo.bind_text(1, x.id);
        (void)todo.bind_text(2, x.title);
        (void)todo.bind_text(3, x.created_at);
        (void)todo.bind_text(4, *x.due_date);
        (void)todo.bind_text(5, x.notes);
        (void)todo.bind_int64(6, x.sort_order);
        (void)todo.bind_text(7, x.category_id);
        (void)todo.bind_text(8, snap::serialize_todo_step(x.steps));
        (void)todo.bind_text(9, snap::serialize_completion_time_change(x.completion_time_changes));
        (void)todo.bind_text(10, *x.updated_at);
        (void)todo.run();
        for (const auto& id : x.tag_ids) {
          (void)link.bind_text(1, x.id);
          (void)link.bind_text(2, id);
          (void)link.run();
        }
      }
    }
    (void)c.exec("COMMIT");
  }
}
BENCHMARK(BM_PlainPreparedInserts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {
// The record tables alone, for an unchanged snapshot (inside a transaction that is rolled back).
void BM_ReplaceRecordsUnchanged(benchmark::State& state) {
  Account account;
  const auto s = large_snapshot();
  // Stores the snapshot first, so replace_all_records finds tables that already match it.
  save_or_fail(state, *account.store, s);
  auto& c = account.store->connection;
  for (auto _ : state) {
    (void)c.exec("BEGIN");
    // The rollback below runs after a failure too, so each iteration starts from the same stored
    // rows and outside a transaction.
    if (auto done = velmora::storage::save::replace_all_records(c, s); !done) state.SkipWithError("failed");
    (void)c.exec("ROLLBACK");
  }
}
BENCHMARK(BM_ReplaceRecordsUnchanged)->Unit(benchmark::kMillisecond);

void BM_SerializeSteps(benchmark::State& state) {
  const auto s = large_snapshot();
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& t : s.todos) n += snap::serialize_todo_step(t.steps).size();
    // Using the summed length keeps the compiler from dropping the serialization as unused work.
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SerializeSteps)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // Prints the medians as usual, then the ratios the save is judged by: an all-changed save against
  // the plain inserts of the same rows, with and without the log copy that follows the save.
  velmora::bench::MedianReporter reporter;
  velmora::bench::run_interleaved(argc, argv, reporter);
  // The median is 0 when the plain inserts were filtered out on the command line; the test then
  // skips the line instead of dividing by zero. Medians of 180 ms and 100 ms would print 1.80.
  if (const double floor = reporter.median("BM_PlainPreparedInserts"); floor > 0) {
    std::printf("ratio all changed / plain inserts (medians): %.2f; with the log copy counted: %.2f (target < 2)\n",
                reporter.median("BM_SaveAllChanged") / floor, reporter.median("BM_SaveAllChangedWithCheckpoint") / floor);
  }
  benchmark::Shutdown();
  return 0;
}
