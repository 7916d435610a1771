#include "storage/save/stored_records.hpp"

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::storage::save {
namespace {

namespace snap = snapshot;

std::optional<std::string> optional_text(const Statement& s, int column) {
  if (s.column_is_null(column)) return std::nullopt;
  return s.column_text(column);
}

// Reals come back as SQLite's text of the value.
std::optional<double> optional_real(const Statement& s, int column) {
  if (s.column_is_null(column)) return std::nullopt;
  return std::strtod(s.column_text(column).c_str(), nullptr);
}

// A stored list column; text that is not a JSON array reads as an empty list.
snap::Json stored_array(const std::string& text) {
  auto value = snap::Json::parse(text, nullptr, false);
  return value.is_array() ? value : snap::Json::array();
}

}  // namespace

StorageResult<std::vector<snap::CategoryRecord>> read_stored_categories(Connection& connection) {
  auto statement = connection.prepare(
      "SELECT id,title,kind,sort_order,content,created_at,updated_at,is_floating,float_left,float_top,float_width,"
      "float_height,is_float_pinned,is_archived,archived_at,archived_from_index,rail_pin_order,deleted_at,"
      "tag_ids_json,title_references_json FROM categories");
  if (!statement) return std::unexpected(StorageError::database(std::move(statement.error())));
  std::vector<snap::CategoryRecord> out;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(StorageError::database(std::move(row.error())));
    if (!*row) break;
    const Statement& s = *statement;
    snap::CategoryRecord c;
    c.id = s.column_text(0);
    c.title = s.column_text(1);
    c.kind = s.column_int64(2);
    c.sort_order = s.column_int64(3);
    c.content = s.column_text(4);
    c.created_at = s.column_text(5);
    c.updated_at = s.column_text(6);
    c.is_floating = s.column_int64(7) != 0;
    c.float_left = optional_real(s, 8);
    c.float_top = optional_real(s, 9);
    c.float_width = optional_real(s, 10).value_or(300.0);
    c.float_height = optional_real(s, 11).value_or(340.0);
    c.is_float_pinned = s.column_int64(12) != 0;
    c.is_archived = s.column_int64(13) != 0;
    c.archived_at = optional_text(s, 14);
    if (!s.column_is_null(15)) c.archived_from_index = s.column_int64(15);
    c.rail_pin_order = s.column_int64(16);
    c.deleted_at = optional_text(s, 17);
    for (const auto& id : stored_array(s.column_text(18))) {
      if (id.is_string()) c.tag_ids.push_back(id.get<std::string>());
    }
    if (!s.column_is_null(19)) {
      for (const auto& reference : stored_array(s.column_text(19))) c.title_references.push_back(reference);
    }
    out.push_back(std::move(c));
  }
  return out;
}

StorageResult<std::vector<snap::NoteRecord>> read_stored_plain_notes(Connection& connection) {
  auto statement = connection.prepare("SELECT id,title,content,created_at,updated_at,sort_order FROM legacy_notes");
  if (!statement) return std::unexpected(StorageError::database(std::move(statement.error())));
  std::vector<snap::NoteRecord> out;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(StorageError::database(std::move(row.error())));
    if (!*row) break;
    const Statement& s = *statement;
    out.push_back({s.column_text(0), s.column_text(1), s.column_text(2), s.column_text(3), s.column_text(4),
                   s.column_int64(5)});
  }
  return out;
}

}  // namespace velmora::storage::save
