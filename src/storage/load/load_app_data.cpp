/*
 * Builds the complete application snapshot from an account database, or returns the default data
 * when it has neither to-dos nor categories. To-dos take the longest path: rows are mapped with
 * their lists still unread, the lists are read in parallel, the records are sorted, and tag ids
 * are attached last. The other tables go through `load_into`. Settings, the cloud revision and the
 * import information are added at the end. The first error ends the load and no partial snapshot
 * is returned, except that an unreadable cloud revision counts as 0.
 */
#include "storage/load/load_app_data.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "lib/json_reader.hpp"
#include "lib/parallel_slices.hpp"
#include "storage/database/schema.hpp"
#include "storage/database/store_queries.hpp"
#include "storage/load/row_mappers.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::load {
namespace {

using snapshot::Json;

// `out` is replaced only after the whole table has loaded; on an error it keeps its former
// content.
template <class Record>
StorageResult<void> load_into(AccountStore& store, std::vector<Record>& out) {
  auto rows = load_table<Record>(store.connection);
  if (!rows) return std::unexpected(std::move(rows.error()));
  out = std::move(*rows);
  return {};
}

// One pass over `todo_tags`, in (to-do, tag) order, gives every to-do its tag ids sorted by id.
StorageResult<void> attach_tag_ids(AccountStore& store, std::vector<snapshot::TodoRecord>& todos) {
  if (todos.empty()) return {};
  std::unordered_map<std::string_view, snapshot::TodoRecord*> by_id;
  by_id.reserve(todos.size());
  for (auto& todo : todos) by_id.emplace(todo.id, &todo);

  // The order makes plain appending enough: rows (a,t1), (a,t3), (b,t2) give a the list t1, t3 and
  // b the list t2.
  auto cursor = RowCursor::open(store.connection, "SELECT todo_id,tag_id FROM todo_tags ORDER BY todo_id,tag_id");
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  for (;;) {
    auto row = cursor->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return {};
    auto todo_id = cursor->text_view(0);
    if (!todo_id) return std::unexpected(std::move(todo_id.error()));
    auto tag_id = cursor->text(1);
    if (!tag_id) return std::unexpected(std::move(tag_id.error()));
    // A link whose to-do is not among the loaded ones is skipped without an error.
    if (auto it = by_id.find(*todo_id); it != by_id.end()) it->second->tag_ids.push_back(std::move(*tag_id));
  }
}

// Reading the stored step and completion lists is most of the work of a large load; beyond a few
// hundred to-dos it is spread over several threads. The readers are pure, and each thread
// writes only its own slice of records.
constexpr std::size_t kTodosPerListThread = 512;
constexpr unsigned kMaxListThreads = 8;

using TodoLists = StoredLists<snapshot::TodoRecord>;

void read_all_todo_lists(std::vector<snapshot::TodoRecord>& todos, const std::vector<TodoLists>& lists) {
  lib::run_slices(todos.size(), lib::plan_slices(todos.size(), kTodosPerListThread, kMaxListThreads),
                  [&](std::size_t, std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i) read_stored_lists(todos[i], lists[i]);
                  });
}

StorageResult<std::vector<snapshot::TodoRecord>> load_todos(AccountStore& store) {
  // A to-do is large to move: with the count known, each is made once in its place.
  auto count = store.connection.query_int64("SELECT COUNT(*) FROM todos");
  if (!count) return std::unexpected(StorageError::database(std::move(count.error())));
  auto cursor = RowCursor::open(store.connection, load_query<snapshot::TodoRecord>());
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  std::vector<snapshot::TodoRecord> todos;
  std::vector<TodoLists> lists;
  // The count only sizes the reservation; the loop below decides how many records there are.
  todos.reserve(static_cast<std::size_t>(std::max<std::int64_t>(*count, 0)));
  lists.reserve(todos.capacity());
  for (;;) {
    auto row = cursor->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) break;
    // Both vectors grow by one in the same call, which keeps their indexes paired.
    auto mapped = map_row_without_lists(*cursor, todos.emplace_back(), lists.emplace_back());
    if (!mapped) return std::unexpected(std::move(mapped.error()));
  }
  // Must come before the sort, which moves the to-dos but not `lists` and would break the pairing.
  read_all_todo_lists(todos, lists);
  sort_todos(todos);
  return todos;
}

// A missing row gives an empty object, but text that is not valid JSON is an error and makes the
// whole load fail.
StorageResult<Json> load_settings(AccountStore& store) {
  auto cursor = RowCursor::open(store.connection, "SELECT json FROM app_settings WHERE id = 1");
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  auto row = cursor->step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return Json::object();
  auto text = cursor->text_view(0);
  if (!text) return std::unexpected(std::move(text.error()));
  auto settings = lib::read_json(*text);
  if (!settings) return std::unexpected(StorageError::json(std::move(settings.error())));
  return std::move(*settings);
}

StorageResult<snapshot::MigrationInfo> load_migration(AccountStore& store) {
  snapshot::MigrationInfo migration;
  auto imported = get_app_meta(store, "legacy_imported");
  if (!imported) return std::unexpected(std::move(imported.error()));
  // Only the exact text "1" means imported; a missing key or any other value gives false.
  migration.imported_legacy_data = *imported == std::optional<std::string>("1");
  auto source = get_app_meta(store, "legacy_source");
  if (!source) return std::unexpected(std::move(source.error()));
  migration.legacy_source = std::move(*source);
  auto at = get_app_meta(store, "legacy_imported_at");
  if (!at) return std::unexpected(std::move(at.error()));
  migration.imported_at = std::move(*at);
  return migration;
}

}  // namespace

// Has no error result: a failed query, a missing row, bad JSON or a revision that is not an
// integer, such as "7" or 7.5, gives 0.
std::int64_t cloud_sync_revision(AccountStore& store) {
  auto cursor = RowCursor::open(store.connection, "SELECT json FROM cloud_meta WHERE id=1");
  if (!cursor) return 0;
  auto row = cursor->step();
  if (!row || !*row) return 0;
  auto text = cursor->text_view(0);
  if (!text) return 0;
  auto state = lib::read_json(*text);
  if (!state || !state->is_object()) return 0;
  auto revision = state->find("revision");
  if (revision == state->end() || !revision->is_number_integer()) return 0;
  // An unsigned value above the signed maximum would not fit the return type: 9223372036854775808
  // gives 0 instead of turning negative.
  if (revision->is_number_unsigned() && revision->get<std::uint64_t>() > INT64_MAX) return 0;
  return revision->get<std::int64_t>();
}

StorageResult<snapshot::AppSnapshot> load_app_data(AccountStore& store) {
  auto empty = count_todos_and_categories(store);
  if (!empty) return std::unexpected(std::move(empty.error()));
  // Settings, tags and import information are not read in this case, even if the file has them.
  if (*empty) return snapshot::default_app_data();

  snapshot::AppSnapshot data;
  auto todos = load_todos(store);
  if (!todos) return std::unexpected(std::move(todos.error()));
  data.todos = std::move(*todos);
  // Runs once the to-dos have reached their final place and order, because it works with pointers
  // to them.
  if (auto done = attach_tag_ids(store, data.todos); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.categories); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.tags); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.notes); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.templates); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.quick_add_presets); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.saved_filters); !done) return std::unexpected(done.error());
  if (auto done = load_into(store, data.advanced_reminders); !done) return std::unexpected(done.error());

  auto settings = load_settings(store);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Stored settings that are not an object cannot carry the revision; the web UI fills in the
  // defaults of a settings object that lacks keys, so such a value is replaced by an empty one.
  if (!settings->is_object()) *settings = Json::object();
  (*settings)["cloudSyncRevision"] = cloud_sync_revision(store);
  // A `cloudSyncRevision` already present in the stored settings has been overwritten by now, so
  // the value from `cloud_meta` wins.
  data.settings = std::move(*settings);

  auto migration = load_migration(store);
  if (!migration) return std::unexpected(std::move(migration.error()));
  data.migration = std::move(*migration);
  // Comes from the program's constant, not from `app_meta`.
  data.schema_version = kDatabaseSchemaVersion;
  return data;
}

}  // namespace velmora::storage::load
