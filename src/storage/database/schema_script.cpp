#include "storage/database/schema_script.hpp"

#include <array>

namespace velmora::storage {
namespace {

// `IF NOT EXISTS` compares names only: a column edited into a table here does not reach a file
// that already has the table, so a new column also needs an entry in `kColumnUpgrades`. An index
// here may use only columns that exist before the upgrades run. In the first trigger the window
// counts from the last saved revision: with one at second 1000, changes at 1200 and 1300 save
// nothing, and one at 1301 saves the content it replaces. A 49th revision pushes out the oldest;
// at equal times the higher id stays. `note_revisions` has no foreign key, hence the second
// trigger.
constexpr std::string_view kCreationScript = R"sql(
CREATE TABLE IF NOT EXISTS app_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS todos (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  is_done INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  completed_at TEXT,
  due_date TEXT,
  remind_at TEXT,
  reminder_fired INTEGER NOT NULL,
  notes TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  is_pinned INTEGER NOT NULL DEFAULT 0,
  pin_order INTEGER NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL,
  category_id TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_todos_category_sort ON todos(category_id, is_done, sort_order);
CREATE INDEX IF NOT EXISTS idx_todos_due ON todos(due_date, is_done);
CREATE TABLE IF NOT EXISTS categories (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  kind INTEGER NOT NULL,
  sort_order INTEGER NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  is_floating INTEGER NOT NULL,
  float_left REAL,
  float_top REAL,
  float_width REAL NOT NULL,
  float_height REAL NOT NULL,
  is_float_pinned INTEGER NOT NULL,
  is_archived INTEGER NOT NULL,
  archived_at TEXT,
  archived_from_index INTEGER,
  rail_pin_order INTEGER NOT NULL DEFAULT 0,
  deleted_at TEXT,
  tag_ids_json TEXT NOT NULL DEFAULT '[]'
);
CREATE TABLE IF NOT EXISTS note_attachments (
  id TEXT PRIMARY KEY,
  category_id TEXT NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  byte_size INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  data BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_note_attachments_category ON note_attachments(category_id, created_at);
CREATE TABLE IF NOT EXISTS todo_local_images (
  id TEXT PRIMARY KEY,
  todo_id TEXT NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  step_id TEXT NOT NULL DEFAULT '',
  file_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  byte_size INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  data BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_todo_local_images_owner ON todo_local_images(todo_id, step_id, created_at);
CREATE TABLE IF NOT EXISTS todo_local_remark_documents (
  todo_id TEXT NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  step_id TEXT NOT NULL DEFAULT '',
  content TEXT NOT NULL,
  PRIMARY KEY (todo_id, step_id)
);
CREATE TABLE IF NOT EXISTS todo_local_remark_versions (
  todo_id TEXT NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  step_id TEXT NOT NULL DEFAULT '',
  version TEXT NOT NULL,
  PRIMARY KEY (todo_id, step_id)
);
CREATE TABLE IF NOT EXISTS todo_local_image_copies (
  source_id TEXT NOT NULL REFERENCES todo_local_images(id) ON DELETE CASCADE,
  todo_id TEXT NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  step_id TEXT NOT NULL DEFAULT '',
  image_id TEXT NOT NULL REFERENCES todo_local_images(id) ON DELETE CASCADE,
  PRIMARY KEY (source_id, todo_id, step_id)
);
CREATE TABLE IF NOT EXISTS note_revisions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_id TEXT NOT NULL,
  content TEXT NOT NULL,
  saved_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_note_revisions_category ON note_revisions(category_id, saved_at DESC);
CREATE TABLE IF NOT EXISTS tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL COLLATE NOCASE UNIQUE,
  color TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS todo_tags (
  todo_id TEXT NOT NULL REFERENCES todos(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (todo_id, tag_id)
);
CREATE TABLE IF NOT EXISTS todo_templates (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  title TEXT NOT NULL,
  notes TEXT NOT NULL,
  priority INTEGER NOT NULL,
  tag_ids_json TEXT NOT NULL,
  steps_json TEXT NOT NULL,
  due_offset_days INTEGER,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_todo_templates_sort ON todo_templates(sort_order, created_at);
CREATE TABLE IF NOT EXISTS quick_add_presets (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  due_offset_days INTEGER,
  reminder_time TEXT,
  priority INTEGER NOT NULL,
  tag_ids_json TEXT NOT NULL,
  repeat_rule TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_quick_add_presets_sort ON quick_add_presets(sort_order, created_at);
CREATE TABLE IF NOT EXISTS saved_filters (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  scope TEXT NOT NULL,
  list_filter TEXT NOT NULL,
  tag_ids_json TEXT NOT NULL,
  priorities_json TEXT NOT NULL,
  reminder TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_saved_filters_sort ON saved_filters(sort_order, created_at);
CREATE TABLE IF NOT EXISTS advanced_reminders (
  id TEXT PRIMARY KEY,
  todo_id TEXT NOT NULL,
  remind_at TEXT NOT NULL,
  kind TEXT NOT NULL,
  label TEXT NOT NULL,
  offset_minutes INTEGER,
  repeat_interval_minutes INTEGER,
  repeat_remaining INTEGER NOT NULL,
  status TEXT NOT NULL,
  fired_at TEXT,
  dismissed_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_advanced_reminders_due ON advanced_reminders(status, remind_at);
CREATE INDEX IF NOT EXISTS idx_advanced_reminders_todo ON advanced_reminders(todo_id, created_at);
CREATE TABLE IF NOT EXISTS legacy_notes (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS app_settings (
  id INTEGER PRIMARY KEY CHECK(id = 1),
  json TEXT NOT NULL
);
-- A note keeps its content as it was before the first change in any 300-second window, at most
-- 48 revisions in all; lists and empty notes keep none.
CREATE TRIGGER IF NOT EXISTS preserve_note_content_before_update
BEFORE UPDATE OF content ON categories
FOR EACH ROW
WHEN OLD.kind = 0
  AND OLD.content <> NEW.content
  AND length(OLD.content) > 0
  AND NOT EXISTS (SELECT 1 FROM note_revisions
                  WHERE category_id = OLD.id AND saved_at >= unixepoch() - 300)
BEGIN
  INSERT INTO note_revisions(category_id, content, saved_at) VALUES (OLD.id, OLD.content, unixepoch());
  DELETE FROM note_revisions
  WHERE category_id = OLD.id
    AND id NOT IN (SELECT id FROM note_revisions WHERE category_id = OLD.id
                   ORDER BY saved_at DESC, id DESC LIMIT 48);
END;
CREATE TRIGGER IF NOT EXISTS remove_note_revisions_after_delete
AFTER DELETE ON categories
FOR EACH ROW
BEGIN
  DELETE FROM note_revisions WHERE category_id = OLD.id;
END;
)sql";

// These tables declare no foreign keys, so deleting a to-do or a category leaves the rows here in
// place. In `cloud_outbox`, `AUTOINCREMENT` keeps a `seq` from being handed out again after its
// row is deleted, so sorting by `seq` gives insertion order. `op_id` is unique, so inserting the
// same id twice fails, while `key` is merely indexed and several queued rows may share one.
// `cloud_conflicts` holds at most one row per key. `cloud_meta` admits just the row with id 1 but
// starts without it, and `cloud_sync_revision` then answers 0.
constexpr std::string_view kCloudTablesScript = R"sql(
CREATE TABLE IF NOT EXISTS cloud_meta (
  id INTEGER PRIMARY KEY CHECK(id=1),
  json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cloud_records (
  key TEXT PRIMARY KEY,
  observed TEXT NOT NULL,
  shadow TEXT
);
CREATE TABLE IF NOT EXISTS cloud_outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  op_id TEXT UNIQUE NOT NULL,
  key TEXT NOT NULL,
  payload TEXT NOT NULL,
  inflight INTEGER NOT NULL DEFAULT 0,
  depth INTEGER NOT NULL DEFAULT 0,
  owner TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS cloud_outbox_key ON cloud_outbox(key);
CREATE TABLE IF NOT EXISTS cloud_conflicts (
  key TEXT PRIMARY KEY,
  remote TEXT NOT NULL,
  cloud_id TEXT
);
CREATE TABLE IF NOT EXISTS cloud_baselines (
  revision INTEGER PRIMARY KEY,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cloud_versions (
  version TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  payload TEXT NOT NULL,
  protected INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS cloud_versions_document ON cloud_versions(kind, entity_id);
CREATE TABLE IF NOT EXISTS cloud_version_parts (
  key TEXT PRIMARY KEY,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cloud_resolution_outbox (
  cloud_id TEXT PRIMARY KEY,
  key TEXT NOT NULL
);
)sql";

using enum UpgradeTable;

constexpr std::array kColumnUpgrades{
    ColumnUpgrade{Categories, "created_at", "ALTER TABLE categories ADD COLUMN created_at TEXT NOT NULL DEFAULT ''",
                  "UPDATE categories SET created_at = updated_at WHERE created_at = ''"},
    ColumnUpgrade{Categories, "archived_from_index", "ALTER TABLE categories ADD COLUMN archived_from_index INTEGER", {}},
    ColumnUpgrade{Todos, "repeat_rule", "ALTER TABLE todos ADD COLUMN repeat_rule TEXT", {}},
    ColumnUpgrade{Todos, "title_references_json",
                  "ALTER TABLE todos ADD COLUMN title_references_json TEXT NOT NULL DEFAULT '[]'", {}},
    ColumnUpgrade{Categories, "title_references_json",
                  "ALTER TABLE categories ADD COLUMN title_references_json TEXT NOT NULL DEFAULT '[]'", {}},
    ColumnUpgrade{Todos, "repeat_series_id", "ALTER TABLE todos ADD COLUMN repeat_series_id TEXT", {}},
    ColumnUpgrade{Todos, "repeat_parent_id", "ALTER TABLE todos ADD COLUMN repeat_parent_id TEXT", {}},
    ColumnUpgrade{Todos, "repeat_occurrence_date", "ALTER TABLE todos ADD COLUMN repeat_occurrence_date TEXT", {}},
    ColumnUpgrade{Todos, "reminder_acknowledged_at", "ALTER TABLE todos ADD COLUMN reminder_acknowledged_at TEXT", {}},
    ColumnUpgrade{Todos, "completion_time_changes_json",
                  "ALTER TABLE todos ADD COLUMN completion_time_changes_json TEXT NOT NULL DEFAULT '[]'", {}},
    ColumnUpgrade{Todos, "updated_at", "ALTER TABLE todos ADD COLUMN updated_at TEXT", {}},
    ColumnUpgrade{Todos, "repeat_ahead_count", "ALTER TABLE todos ADD COLUMN repeat_ahead_count INTEGER", {}},
    ColumnUpgrade{Todos, "repeat_content_version", "ALTER TABLE todos ADD COLUMN repeat_content_version TEXT", {}},
    ColumnUpgrade{Todos, "repeat_occurrence_edited",
                  "ALTER TABLE todos ADD COLUMN repeat_occurrence_edited INTEGER NOT NULL DEFAULT 0", {}},
    ColumnUpgrade{Todos, "progress_percent", "ALTER TABLE todos ADD COLUMN progress_percent INTEGER NOT NULL DEFAULT 0",
                  {}},
    ColumnUpgrade{Todos, "steps_json", "ALTER TABLE todos ADD COLUMN steps_json TEXT NOT NULL DEFAULT '[]'", {}},
    ColumnUpgrade{Todos, "deleted_at", "ALTER TABLE todos ADD COLUMN deleted_at TEXT", {}},
    ColumnUpgrade{Todos, "is_pinned", "ALTER TABLE todos ADD COLUMN is_pinned INTEGER NOT NULL DEFAULT 0", {}},
    ColumnUpgrade{Todos, "pin_order", "ALTER TABLE todos ADD COLUMN pin_order INTEGER NOT NULL DEFAULT 0", {}},
    ColumnUpgrade{Todos, "due_end_date", "ALTER TABLE todos ADD COLUMN due_end_date TEXT", {}},
    ColumnUpgrade{Todos, "schedule_has_time", "ALTER TABLE todos ADD COLUMN schedule_has_time INTEGER NOT NULL DEFAULT 0",
                  {}},
    ColumnUpgrade{Todos, "list_id", "ALTER TABLE todos ADD COLUMN list_id TEXT", {}},
    ColumnUpgrade{Categories, "rail_pin_order",
                  "ALTER TABLE categories ADD COLUMN rail_pin_order INTEGER NOT NULL DEFAULT 0", {}},
    ColumnUpgrade{Categories, "deleted_at", "ALTER TABLE categories ADD COLUMN deleted_at TEXT", {}},
    ColumnUpgrade{Categories, "tag_ids_json", "ALTER TABLE categories ADD COLUMN tag_ids_json TEXT NOT NULL DEFAULT '[]'",
                  {}},
    ColumnUpgrade{AdvancedReminders, "source_plan_id", "ALTER TABLE advanced_reminders ADD COLUMN source_plan_id TEXT",
                  {}},
    ColumnUpgrade{AdvancedReminders, "repeat_until_done",
                  "ALTER TABLE advanced_reminders ADD COLUMN repeat_until_done INTEGER NOT NULL DEFAULT 0", {}},
    ColumnUpgrade{AdvancedReminders, "cycle_mode", "ALTER TABLE advanced_reminders ADD COLUMN cycle_mode TEXT", {}},
    ColumnUpgrade{AdvancedReminders, "calendar_rule", "ALTER TABLE advanced_reminders ADD COLUMN calendar_rule TEXT",
                  {}},
};

}  // namespace

std::string_view creation_script() { return kCreationScript; }
// A separate batch, to be run in addition to the creation script. Running it again keeps existing
// tables with their rows and columns. For the same reason a column added to this text does not
// reach a file that already has the table, and `UpgradeTable` has no value for a cloud table
// through which to add it.
std::string_view cloud_tables_script() { return kCloudTablesScript; }
std::span<const ColumnUpgrade> column_upgrades() { return kColumnUpgrades; }

}  // namespace velmora::storage
