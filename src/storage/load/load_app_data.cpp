#include "storage/load/load_app_data.hpp"

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "storage/database/schema.hpp"
#include "storage/database/store_queries.hpp"
#include "storage/load/row_mappers.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::storage::load {
namespace {

using snapshot::Json;

template <class Record>
StorageResult<void> load_into(AccountStore& store, std::string_view query,
                              StorageResult<Record> (*mapper)(const RowCursor&), std::vector<Record>& out) {
  auto rows = load_rows(store.connection, query, mapper);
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
    if (auto it = by_id.find(*todo_id); it != by_id.end()) it->second->tag_ids.push_back(std::move(*tag_id));
  }
}

// Reading the stored step and completion lists is most of the work of a large load; beyond a few
// hundred to-dos it is spread over several threads. The readers are pure, and each thread
// writes only its own slice of records.
constexpr std::size_t kTodosPerListThread = 512;
constexpr unsigned kMaxListThreads = 8;

void read_all_todo_lists(std::vector<snapshot::TodoRecord>& todos, const std::vector<TodoListTexts>& lists) {
  const auto read_slice = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) read_todo_lists(todos[i], lists[i]);
  };
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = todos.size() / kTodosPerListThread;
  const std::size_t threads = std::min<std::size_t>({wanted, hardware, kMaxListThreads});
  if (threads <= 1) return read_slice(0, todos.size());

  const std::size_t slice = (todos.size() + threads - 1) / threads;
  std::vector<std::jthread> workers;
  workers.reserve(threads - 1);
  try {
    for (std::size_t t = 1; t < threads; ++t) {
      const std::size_t begin = std::min(todos.size(), t * slice);
      workers.emplace_back(read_slice, begin, std::min(todos.size(), begin + slice));
    }
  } catch (const std::system_error&) {
    // No thread to be had: the slices without a worker are read here.
    for (std::size_t t = workers.size() + 1; t < threads; ++t) {
      const std::size_t begin = std::min(todos.size(), t * slice);
      read_slice(begin, std::min(todos.size(), begin + slice));
    }
  }
  read_slice(0, std::min(todos.size(), slice));
}

StorageResult<std::vector<snapshot::TodoRecord>> load_todos(AccountStore& store) {
  auto cursor = RowCursor::open(store.connection, kTodoQuery);
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  std::vector<snapshot::TodoRecord> todos;
  std::vector<TodoListTexts> lists;
  for (;;) {
    auto row = cursor->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) break;
    TodoListTexts texts;
    auto todo = map_todo_row_without_lists(*cursor, texts);
    if (!todo) return std::unexpected(std::move(todo.error()));
    todos.push_back(std::move(*todo));
    lists.push_back(std::move(texts));
  }
  read_all_todo_lists(todos, lists);
  sort_todos(todos);
  return todos;
}

StorageResult<Json> load_settings(AccountStore& store) {
  auto cursor = RowCursor::open(store.connection, "SELECT json FROM app_settings WHERE id = 1");
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  auto row = cursor->step();
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return Json::object();
  auto text = cursor->text_view(0);
  if (!text) return std::unexpected(std::move(text.error()));
  try {
    return Json::parse(text->begin(), text->end());
  } catch (const Json::exception& error) {
    return std::unexpected(StorageError::json(error.what()));
  }
}

StorageResult<snapshot::MigrationInfo> load_migration(AccountStore& store) {
  snapshot::MigrationInfo migration;
  auto imported = get_app_meta(store, "legacy_imported");
  if (!imported) return std::unexpected(std::move(imported.error()));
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

std::int64_t cloud_sync_revision(AccountStore& store) {
  auto cursor = RowCursor::open(store.connection, "SELECT json FROM cloud_meta WHERE id=1");
  if (!cursor) return 0;
  auto row = cursor->step();
  if (!row || !*row) return 0;
  auto text = cursor->text_view(0);
  if (!text) return 0;
  Json state = Json::parse(text->begin(), text->end(), nullptr, false);
  if (state.is_discarded() || !state.is_object()) return 0;
  auto revision = state.find("revision");
  if (revision == state.end() || !revision->is_number_integer()) return 0;
  if (revision->is_number_unsigned() && revision->get<std::uint64_t>() > INT64_MAX) return 0;
  return revision->get<std::int64_t>();
}

StorageResult<snapshot::AppSnapshot> load_app_data(AccountStore& store) {
  auto empty = count_todos_and_categories(store);
  if (!empty) return std::unexpected(std::move(empty.error()));
  if (*empty) return snapshot::default_app_data();

  snapshot::AppSnapshot data;
  auto todos = load_todos(store);
  if (!todos) return std::unexpected(std::move(todos.error()));
  data.todos = std::move(*todos);
  if (auto done = attach_tag_ids(store, data.todos); !done) return std::unexpected(done.error());
  auto categories = load_categories(store);
  if (!categories) return std::unexpected(std::move(categories.error()));
  data.categories = std::move(*categories);
  if (auto done = load_into(store, kTagQuery, &map_tag_row, data.tags); !done) return std::unexpected(done.error());
  auto notes = load_legacy_notes(store);
  if (!notes) return std::unexpected(std::move(notes.error()));
  data.notes = std::move(*notes);
  if (auto done = load_into(store, kTodoTemplateQuery, &map_todo_template_row, data.templates); !done) {
    return std::unexpected(done.error());
  }
  if (auto done = load_into(store, kQuickAddPresetQuery, &map_quick_add_preset_row, data.quick_add_presets); !done) {
    return std::unexpected(done.error());
  }
  if (auto done = load_into(store, kSavedFilterQuery, &map_saved_filter_row, data.saved_filters); !done) {
    return std::unexpected(done.error());
  }
  if (auto done = load_into(store, kAdvancedReminderQuery, &map_advanced_reminder_row, data.advanced_reminders);
      !done) {
    return std::unexpected(done.error());
  }

  auto settings = load_settings(store);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Stored settings that are not an object cannot carry the revision; the web UI fills in the
  // defaults of a settings object that lacks keys, so such a value is replaced by an empty one.
  if (!settings->is_object()) *settings = Json::object();
  (*settings)["cloudSyncRevision"] = cloud_sync_revision(store);
  data.settings = std::move(*settings);

  auto migration = load_migration(store);
  if (!migration) return std::unexpected(std::move(migration.error()));
  data.migration = std::move(*migration);
  data.schema_version = kDatabaseSchemaVersion;
  return data;
}

}  // namespace velmora::storage::load
