#include "storage/snapshot/snapshot_document.hpp"

#include <string>
#include <type_traits>
#include <vector>

#include "lib/local_time.hpp"
#include "lib/parallel_slices.hpp"
#include "storage/snapshot/json_output.hpp"
#include "storage/snapshot/record_defaults.hpp"
#include "storage/snapshot/record_reading.hpp"
#include "storage/snapshot/record_writing.hpp"

namespace velmora::storage::snapshot {

std::expected<AppSnapshot, std::string> deserialize_app_snapshot(const Json& value) {
  // Records may come as arrays of their field values, the document only as an object: `[]` or
  // `["x"]` would otherwise read as an empty document and empty the account.
  if (!value.is_object()) return std::unexpected(kind::wrong_type(value, "struct AppSnapshot").text());
  AppSnapshot snapshot;
  if (auto error = detail::read_record(value, snapshot)) return std::unexpected(error->text());
  return snapshot;
}

namespace {

// The to-dos are most of a large document: beyond a few hundred they are written on several
// threads, each slice into a text of its own ("{...},{...}"), which the document then takes in
// order.
constexpr std::size_t kTodosPerThread = 512;
constexpr unsigned kMaxThreads = 8;
// Roughly what a to-do takes, so that a large text is not copied while it grows.
constexpr std::size_t kTodoTextSize = 1024;

std::vector<std::string> todo_texts(const std::vector<TodoRecord>& todos) {
  const auto slices = lib::plan_slices(todos.size(), kTodosPerThread, kMaxThreads);
  std::vector<std::string> parts(slices.count);
  lib::run_slices(todos.size(), slices, [&](std::size_t slice, std::size_t begin, std::size_t end) {
    std::string& part = parts[slice];
    part.reserve((end - begin) * kTodoTextSize);
    JsonText out(part);
    for (std::size_t i = begin; i < end; ++i) detail::write_record(out, todos[i]);
  });
  return parts;
}

}  // namespace

std::string serialize_app_snapshot(const AppSnapshot& snapshot) {
  const std::vector<std::string> todos = todo_texts(snapshot.todos);
  std::size_t todos_size = 0;
  for (const auto& part : todos) todos_size += part.size() + 1;
  std::string text;
  text.reserve(1024 + todos_size + snapshot.categories.size() * 640);
  JsonText out(text);
  detail::write_record_with(out, snapshot, [&](JsonText& o, const auto& value) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::vector<TodoRecord>>) {
      o.begin_array();
      for (const auto& part : todos) {
        if (!part.empty()) o.raw(part);
      }
      o.end_array();
      return true;
    }
    return false;
  });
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
