#include "storage/snapshot/snapshot_document.hpp"

#include "lib/local_time.hpp"
#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/record_defaults.hpp"
#include "storage/snapshot/record_readers.hpp"
#include "storage/snapshot/record_reading.hpp"
#include "storage/snapshot/record_writing.hpp"
#include "storage/snapshot/value_kinds.hpp"

namespace velmora::storage::snapshot {
namespace {

using detail::KeyTable;

template <class Record>
ReadStatus record_list(const Json& v, std::vector<Record>& out) {
  return detail::read_list(v, out, [](const Json& item, Record& record) { return detail::read_record(item, record); });
}

const KeyTable<3>& migration_keys() {
  static const KeyTable<3> table({"importedLegacyData", "legacySource", "importedAt"});
  return table;
}

ReadStatus migration_field(std::size_t field, const Json& v, MigrationInfo& m) {
  switch (field) {
    case 0: return kind::flag(v, m.imported_legacy_data);
    case 1: return kind::optional_text(v, m.legacy_source);
    default: return kind::optional_text(v, m.imported_at);
  }
}

const KeyTable<12>& snapshot_keys() {
  static const KeyTable<12> table({"privacy", "schemaVersion", "todos", "notes", "categories", "tags", "templates",
                                   "quickAddPresets", "savedFilters", "advancedReminders", "settings",
                                   "migration"});
  return table;
}

ReadStatus snapshot_field(std::size_t field, const Json& v, AppSnapshot& s) {
  switch (field) {
    case 0:
      if (v.is_null()) {
        s.privacy.reset();
      } else {
        s.privacy = v;
      }
      return std::nullopt;
    case 1: return kind::whole(v, s.schema_version);
    case 2: return record_list(v, s.todos);
    case 3: return record_list(v, s.notes);
    case 4: return record_list(v, s.categories);
    case 5: return record_list(v, s.tags);
    case 6: return record_list(v, s.templates);
    case 7: return record_list(v, s.quick_add_presets);
    case 8: return record_list(v, s.saved_filters);
    case 9: return record_list(v, s.advanced_reminders);
    case 10: s.settings = v; return std::nullopt;
    default: {
      detail::Present<3> present;
      return detail::read_fields(v, migration_keys(), "struct MigrationInfo", &migration_field, s.migration, present);
    }
  }
}

}  // namespace

std::expected<AppSnapshot, std::string> deserialize_app_snapshot(const Json& value) {
  // Records may come as arrays of their field values, the document only as an object: `[]` or
  // `["x"]` would otherwise read as an empty document and empty the account.
  if (!value.is_object()) return std::unexpected(kind::wrong_type(value, "struct AppSnapshot").text());
  AppSnapshot snapshot;
  detail::Present<12> present;
  if (auto error =
          detail::read_fields(value, snapshot_keys(), "struct AppSnapshot", &snapshot_field, snapshot, present)) {
    return std::unexpected(error->text());
  }
  return snapshot;
}

std::string serialize_app_snapshot(const AppSnapshot& snapshot) {
  std::string text;
  // Roughly what a to-do takes, so that a large document is not copied while it grows.
  text.reserve(1024 + snapshot.todos.size() * 1024 + snapshot.categories.size() * 640);
  JsonText out(text);
  detail::write_record(out, snapshot);
  return text;
}

OrderedJson app_snapshot_to_json(const AppSnapshot& snapshot) {
  OrderedTree out;
  detail::write_record(out, snapshot);
  return out.take();
}

AppSnapshot default_app_data() {
  AppSnapshot s;
  s.schema_version = 10;

  CategoryRecord list = default_category_record();
  list.title = "待办";
  list.kind = 1;
  list.sort_order = 0;
  CategoryRecord note = default_category_record();
  note.title = "便签";
  note.kind = 0;
  note.sort_order = 1;

  NoteRecord plain;
  plain.id = new_record_id();
  plain.created_at = lib::rfc3339_local_now();
  plain.updated_at = plain.created_at;

  s.settings = Json::object();
  s.settings["activeCategoryId"] = list.id;
  s.settings["cloudSyncPlaceholderNoteId"] = plain.id;
  s.settings["boardScope"] = 0;
  s.settings["themeId"] = "warm-order";
  s.settings["completedSectionExpanded"] = true;
  s.settings["showCompletionToast"] = false;
  s.settings["confirmClearCompleted"] = true;
  s.settings["isAutoSideCollapseEnabled"] = true;
  s.settings["onboardingCompleted"] = false;
  s.settings["layoutPresetVersion"] = 1;

  s.categories.push_back(std::move(list));
  s.categories.push_back(std::move(note));
  s.notes.push_back(std::move(plain));
  return s;
}

}  // namespace velmora::storage::snapshot
