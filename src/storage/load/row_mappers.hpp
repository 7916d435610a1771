// Mapping a row of a record's table to the record, by the record's field table
// (storage/snapshot/record_fields.hpp): each column is read by position with the kind of its
// field (row_cursor.hpp), in the order of the table's columns. JSON list columns are read
// leniently: text that is not an array of the expected elements gives an empty list and the load
// goes on. A value of the wrong storage class, a `repeat_ahead_count` outside the unsigned 32-bit
// range or a `calendar_rule` that is not JSON fails the whole load with a Database error.
// Fields without a column keep their defaults (a to-do's `tagIds` come from `todo_tags`, a
// category's privacy fields from the privacy lock).
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "storage/database/account_store.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/load/row_cursor.hpp"
#include "storage/snapshot/record_fields.hpp"
#include "storage/snapshot/snapshot_records.hpp"

namespace velmora::storage::load {

namespace snap = storage::snapshot;

// The order of each table's load query. To-dos come in storage order: SQLite would sort the wide
// rows in a temporary b-tree, which costs several times more than sorting the records by
// (sort_order, created_at) afterwards (`sort_todos`).
template <class Record>
constexpr std::string_view load_order() {
  using R = Record;
  if constexpr (std::is_same_v<R, snap::CategoryRecord> || std::is_same_v<R, snap::NoteRecord>) {
    return " ORDER BY sort_order";
  } else if constexpr (std::is_same_v<R, snap::TagRecord>) {
    return " ORDER BY sort_order,name";
  } else if constexpr (std::is_same_v<R, snap::AdvancedReminder>) {
    return " ORDER BY remind_at,created_at";
  } else if constexpr (std::is_same_v<R, snap::TodoRecord>) {
    return "";
  } else {
    return " ORDER BY sort_order,created_at";  // templates, quick-add presets, saved filters
  }
}

// The load query of Record's table.
template <class Record>
const std::string& load_query() {
  static const std::string text = snap::select_columns<Record>() + std::string(load_order<Record>());
  return text;
}

// The stored texts of a record's lists of records (a to-do's steps and completion changes), in
// table order. Reading them is the slow part of a large load, so it can be done apart (on several
// threads) from mapping the row.
template <class Record>
inline constexpr std::size_t stored_list_count = [] {
  std::size_t n = 0;
  snap::each_field<Record>([&](const auto& f) {
    using Kind = typename std::remove_cvref_t<decltype(f)>::kind_type;
    if (f.stored() && std::is_same_v<Kind, snap::as::Records>) ++n;
  });
  return n;
}();
template <class Record>
using StoredLists = std::array<std::string, stored_list_count<Record>>;

// The row into `out` (a record at its defaults) without its lists of records, whose texts go to
// `lists`.
template <class Record>
StorageResult<void> map_row_without_lists(const RowCursor& row, Record& out, StoredLists<Record>& lists);
// Reads the texts of `lists` leniently into the record.
template <class Record>
void read_stored_lists(Record& record, const StoredLists<Record>& lists);

template <class Record>
StorageResult<Record> map_row(const RowCursor& row) {
  StoredLists<Record> lists;
  Record record;
  if (auto mapped = map_row_without_lists(row, record, lists); !mapped) return std::unexpected(std::move(mapped.error()));
  read_stored_lists(record, lists);
  return record;
}

// Puts to-dos in load order: `sort_order`, then `created_at` compared by bytes as SQLite does;
// equal pairs keep their storage order.
void sort_todos(std::vector<snap::TodoRecord>& todos);

// Runs `query` and maps every row with `mapper`, in query order; the first failing row ends it.
template <class Record>
StorageResult<std::vector<Record>> load_rows(Connection& connection, std::string_view query,
                                             StorageResult<Record> (*mapper)(const RowCursor&)) {
  auto cursor = RowCursor::open(connection, query);
  if (!cursor) return std::unexpected(std::move(cursor.error()));
  std::vector<Record> records;
  for (;;) {
    auto row = cursor->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return records;
    auto record = mapper(*cursor);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
}

// Every record of Record's table, in load order.
template <class Record>
StorageResult<std::vector<Record>> load_table(Connection& connection) {
  return load_rows(connection, load_query<Record>(), &map_row<Record>);
}

}  // namespace velmora::storage::load
