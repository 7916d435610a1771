/*
 * Turns a row into a record through a compile-time array of reader functions, one per column,
 * built from the record's field table. The tag type of each field selects a `read_column`
 * overload, which settles how strictly that column is read. Lists of records take two passes: the
 * row pass only copies their text into slots, and a later pass parses the slots without needing
 * the cursor. Both passes must number the slots alike, by counting stored record lists in
 * field-table order. To-dos, which are loaded unsorted, get their order from a separate sort at
 * the end.
 */
#include "storage/load/row_mappers.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "lib/json_reader.hpp"
#include "storage/snapshot/stored_text.hpp"

namespace velmora::storage::load {
namespace {

using snap::Json;
namespace as = snap::as;

using Failure = std::optional<StorageError>;

// Unpacks a result into a field. The sense is the reverse of StorageResult: a filled Failure means
// an error and nullopt means success. On an error `out` keeps its old value.
template <class T>
Failure take(StorageResult<T> value, T& out) {
  if (!value) return std::move(value.error());
  out = std::move(*value);
  return std::nullopt;
}

// Most stored lists are empty; they skip the parser.
bool is_empty_list(std::string_view text) { return text == "[]"; }

// Gives nullopt both for text that does not parse and for JSON that is not an array, so callers
// treat the two alike.
std::optional<Json> parse_array(std::string_view text) {
  if (is_empty_list(text)) return Json::array();
  auto parsed = lib::read_json(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  return std::move(*parsed);
}

// The lenient lists: text that is not an array of elements of the kind gives an empty list.
std::vector<std::string> text_list(std::string_view text) {
  std::vector<std::string> out;
  auto array = parse_array(text);
  if (!array) return out;
  out.reserve(array->size());
  for (auto& element : *array) {
    // One wrong element discards those already gathered: `["a",1]` gives an empty list, not
    // `["a"]`.
    if (!element.is_string()) return {};
    out.push_back(std::move(element.get_ref<std::string&>()));
  }
  return out;
}

// Elements of every JSON type are accepted here, so only text that is not an array loses its
// content.
std::vector<Json> json_list(std::string_view text) {
  std::vector<Json> out;
  auto array = parse_array(text);
  if (!array) return out;
  out.reserve(array->size());
  for (auto& element : *array) out.push_back(std::move(element));
  return out;
}

// Whole numbers only: a fraction (even 3.0) or a non-number empties the list.
std::vector<std::int64_t> whole_list(std::string_view text) {
  std::vector<std::int64_t> out;
  auto array = parse_array(text);
  if (!array) return out;
  for (const auto& element : *array) {
    // The JSON library also calls unsigned values integers, so they are excluded here and
    // range-checked in the next branch. There 9223372036854775807 still fits, while
    // 9223372036854775808 empties the list instead of wrapping to a negative number.
    if (element.is_number_integer() && !element.is_number_unsigned()) {
      out.push_back(element.get<std::int64_t>());
    } else if (element.is_number_unsigned() &&
               element.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      out.push_back(static_cast<std::int64_t>(element.get<std::uint64_t>()));
    } else {
      return {};
    }
  }
  return out;
}

template <class Element>
std::vector<Element> lenient_records(std::string_view text) {
  if (is_empty_list(text)) return {};
  std::expected<std::vector<Element>, std::string> read;
  if constexpr (std::is_same_v<Element, snap::TodoStep>) {
    read = snap::deserialize_todo_step(text);
  } else {
    read = snap::deserialize_completion_time_changes(text);
  }
  if (!read) return {};
  return std::move(*read);
}

// One column into its field, by the field's kind.
Failure read_column(const RowCursor& row, int column, std::string& out, as::Text) { return take(row.text(column), out); }
Failure read_column(const RowCursor& row, int column, std::optional<std::string>& out, as::OptionalText) {
  return take(row.optional_text(column), out);
}
Failure read_column(const RowCursor& row, int column, bool& out, as::Flag) { return take(row.boolean(column), out); }
Failure read_column(const RowCursor& row, int column, std::int64_t& out, as::Whole) {
  return take(row.integer(column), out);
}
Failure read_column(const RowCursor& row, int column, std::optional<std::int64_t>& out, as::OptionalWhole) {
  return take(row.optional_integer(column), out);
}
Failure read_column(const RowCursor& row, int column, double& out, as::Real) { return take(row.real(column), out); }
Failure read_column(const RowCursor& row, int column, std::optional<double>& out, as::OptionalReal) {
  return take(row.optional_real(column), out);
}

// 99, not 100, is the largest stored progress: a finished to-do is marked done instead.
Failure read_column(const RowCursor& row, int column, std::uint8_t& out, as::Percent) {
  auto value = row.integer(column);
  if (!value) return std::move(value.error());
  // Clamping comes before narrowing: a stored 300 becomes 99, where the cast alone would give 44,
  // and -5 becomes 0. Out-of-range progress therefore never fails the load.
  out = static_cast<std::uint8_t>(std::clamp<std::int64_t>(*value, 0, 99));
  return std::nullopt;
}

// NULL reads as no count. A negative or too large number is an error, since the cast would turn -1
// into 4294967295.
Failure read_column(const RowCursor& row, int column, std::optional<std::uint32_t>& out, as::Count) {
  auto value = row.optional_integer(column);
  if (!value) return std::move(value.error());
  if (!*value) {
    out.reset();
  } else if (**value < 0 || **value > std::numeric_limits<std::uint32_t>::max()) {
    return row.out_of_range(column, **value);
  } else {
    out = static_cast<std::uint32_t>(**value);
  }
  return std::nullopt;
}

// Only the JSON content is treated leniently. A column that is not TEXT, NULL included, still
// fails here. The view is parsed at once, before the cursor can move on.
template <class Value, class Read>
Failure read_lenient(const RowCursor& row, int column, Value& out, Read read) {
  auto text = row.text_view(column);
  if (!text) return std::move(text.error());
  out = read(*text);
  return std::nullopt;
}
Failure read_column(const RowCursor& row, int column, std::vector<std::string>& out, as::TextList) {
  return read_lenient(row, column, out, &text_list);
}
Failure read_column(const RowCursor& row, int column, std::vector<std::int64_t>& out, as::WholeList) {
  return read_lenient(row, column, out, &whole_list);
}
Failure read_column(const RowCursor& row, int column, std::vector<Json>& out, as::FreeList) {
  return read_lenient(row, column, out, &json_list);
}

// The one strict JSON column: any JSON value; null reads as none.
Failure read_column(const RowCursor& row, int column, std::optional<Json>& out, as::FreeJson) {
  auto text = row.optional_text(column);
  if (!text) return std::move(text.error());
  // Cleared up front, so that a NULL column and the JSON value `null` both leave the field empty
  // whatever it held before.
  out.reset();
  if (!*text) return std::nullopt;
  auto parsed = lib::read_json(**text);
  if (!parsed) return row.conversion_error(column, parsed.error());
  if (!parsed->is_null()) out = std::move(*parsed);
  return std::nullopt;
}

template <class Field>
constexpr bool is_record_list = std::is_same_v<typename Field::kind_type, as::Records>;

// The place among the record's stored lists of the field at `index` of its table.
template <class Record, std::size_t Index>
constexpr std::size_t list_slot() {
  // Counts the stored record lists in front of `Index`. With stored fields text, list, number,
  // list, the list at index 1 gets slot 0 and the one at index 3 gets slot 1. `at++` stands first
  // in the condition because it must advance for every field, even when the later tests are
  // skipped.
  std::size_t slot = 0, at = 0;
  snap::each_field<Record>([&](const auto& f) {
    if (at++ < Index && f.stored() && is_record_list<std::remove_cvref_t<decltype(f)>>) ++slot;
  });
  return slot;
}

// One signature for all columns, whatever the field's type, so that the readers can share an
// array.
template <class Record>
using ColumnReader = Failure (*)(const RowCursor&, Record&, StoredLists<Record>&);

// Reads the column of field `I`. A record list is copied as raw text into its slot, because a view
// would end with the next step; other fields go straight into their member.
template <class Record, std::size_t I>
Failure read_field_column(const RowCursor& row, Record& out, StoredLists<Record>& lists) {
  constexpr const auto& f = std::get<I>(snap::Fields<Record>::fields);
  if constexpr (is_record_list<std::remove_cvref_t<decltype(f)>>) {
    return take(row.text(f.column.position), lists[list_slot<Record, I>()]);
  } else {
    return read_column(row, f.column.position, out.*f.member, f.kind);
  }
}

// The readers of Record's columns, in column order.
template <class Record>
constexpr auto column_readers = []<std::size_t... I>(std::index_sequence<I...>) {
  // Readers are placed by column position, so the field table may list its fields in another
  // order. Each position needs a stored field: an entry left empty would be a null function
  // pointer when the row is mapped.
  std::array<ColumnReader<Record>, snap::column_count<Record>> readers{};
  const auto place = [&](const auto& f, ColumnReader<Record> reader) {
    if (f.stored()) readers[static_cast<std::size_t>(f.column.position)] = reader;
  };
  (place(std::get<I>(snap::Fields<Record>::fields), &read_field_column<Record, I>), ...);
  return readers;
}(std::make_index_sequence<snap::field_count<Record>>{});

}  // namespace

// Stops at the first failing column, which leaves `out` and `lists` partly filled. After success
// the record's lists are still unread until `read_stored_lists` gets the same `lists`.
template <class Record>
StorageResult<void> map_row_without_lists(const RowCursor& row, Record& out, StoredLists<Record>& lists) {
  for (const auto read : column_readers<Record>) {
    if (auto failure = read(row, out, lists)) return std::unexpected(std::move(*failure));
  }
  return {};
}

template <class Record>
void read_stored_lists(Record& record, const StoredLists<Record>& lists) {
  std::size_t slot = 0;
  snap::each_field<Record>([&](const auto& f) {
    if constexpr (is_record_list<std::remove_cvref_t<decltype(f)>>) {
      using Element = typename std::remove_cvref_t<decltype(record.*f.member)>::value_type;
      // The slot advances only for stored lists, matching the numbering of `list_slot`; otherwise
      // one list's text would be parsed into another's field. Text that cannot be read empties
      // just its own list.
      if (f.stored()) record.*f.member = lenient_records<Element>(lists[slot++]);
    }
  });
}

// The two templates are defined in this source file, so each record type must be instantiated here
// for other sources to link against them. A new record type needs its own line below.
#define VELMORA_MAPPED_RECORD(Record)                                                                    \
  template StorageResult<void> map_row_without_lists<Record>(const RowCursor&, Record&, StoredLists<Record>&); \
  template void read_stored_lists<Record>(Record&, const StoredLists<Record>&);
VELMORA_MAPPED_RECORD(snap::TodoRecord)
VELMORA_MAPPED_RECORD(snap::CategoryRecord)
VELMORA_MAPPED_RECORD(snap::NoteRecord)
VELMORA_MAPPED_RECORD(snap::TagRecord)
VELMORA_MAPPED_RECORD(snap::TodoTemplate)
VELMORA_MAPPED_RECORD(snap::QuickAddPreset)
VELMORA_MAPPED_RECORD(snap::SavedFilter)
VELMORA_MAPPED_RECORD(snap::AdvancedReminder)
#undef VELMORA_MAPPED_RECORD

void sort_todos(std::vector<snap::TodoRecord>& todos) {
  const auto before = [&](std::size_t a, std::size_t b) {
    if (todos[a].sort_order != todos[b].sort_order) return todos[a].sort_order < todos[b].sort_order;
    return todos[a].created_at < todos[b].created_at;
  };
  std::vector<std::size_t> order(todos.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Records are large: sort their positions, then move each record once.
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  // Stability keeps storage order for equal pairs. Sort orders 2, 1, 1 with equal creation times
  // turn positions 0, 1, 2 into 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<snap::TodoRecord> sorted;
  sorted.reserve(todos.size());
  // Each position occurs once in `order`, so no record is moved from twice; the emptied originals
  // are replaced right after.
  for (std::size_t i : order) sorted.push_back(std::move(todos[i]));
  todos = std::move(sorted);
}

}  // namespace velmora::storage::load
