// What a record's field table says about one field: the member it fills, its JSON key, the kind of
// value it holds, the column it is stored in (if any), the default an absent key takes and whether
// the writer leaves it out when unset. The tables themselves are in record_fields.hpp; the JSON
// readers and writers, the row mappers of the load and the row writer of the save all walk them.
//
// Constant data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velmora::storage::snapshot {

// The kinds of value a field holds. Each fixes the member's type, how the value is read and written
// as JSON and how it is kept in a column.
namespace as {
struct Text {};           // std::string; TEXT
struct OptionalText {};   // std::optional<std::string>; TEXT or NULL
struct Flag {};           // bool; INTEGER, non-zero is true
struct Whole {};          // std::int64_t ("i64"); INTEGER
struct OptionalWhole {};  // std::optional<std::int64_t>; INTEGER or NULL
struct Percent {};        // std::uint8_t ("u8"); INTEGER, kept within 0..99 (done is the done flag)
struct Count {};          // std::optional<std::uint32_t> ("u32"); INTEGER in that range, or NULL
struct Real {};           // double ("f64"); REAL (an INTEGER reads as its value)
struct OptionalReal {};   // std::optional<double>; REAL or NULL
struct TextList {};       // std::vector<std::string>; a JSON array in TEXT, read leniently
struct WholeList {};      // std::vector<std::int64_t>; likewise
struct FreeList {};       // std::vector<Json>: any JSON values; likewise
struct Records {};        // std::vector of a record with a table of its own; likewise
struct FreeJson {};       // std::optional<Json>, JSON null reads as none; JSON in TEXT, read strictly
struct AnyJson {};        // Json, null included, as it came
struct Record {};         // a record with a table of its own, as an object

inline constexpr Text text;
inline constexpr OptionalText optional_text;
inline constexpr Flag flag;
inline constexpr Whole whole;
inline constexpr OptionalWhole optional_whole;
inline constexpr Percent percent;
inline constexpr Count count;
inline constexpr Real real;
inline constexpr OptionalReal optional_real;
inline constexpr TextList text_list;
inline constexpr WholeList whole_list;
inline constexpr FreeList free_list;
inline constexpr Records records;
inline constexpr FreeJson free_json;
inline constexpr AnyJson any_json;
inline constexpr Record record;
}  // namespace as

// The value an absent key takes: the member's initialiser, a new id, or the time the record is
// read or made (one time for all such fields of a record).
enum class Fill { Plain, NewId, Now };

// Whether the writer leaves the key out when the value is unset (false, empty or absent).
enum class Omit { Never, WhenUnset };

// The column of the record's table and its place in the table's column list (the order of the
// load's and the save's statements); no name and place -1 when the field is not stored there.
struct Column {
  std::string_view name;
  int position = -1;
};
inline constexpr Column no_column{};

template <class Record, class Value, class Kind>
struct Field {
  using record_type = Record;
  using value_type = Value;
  using kind_type = Kind;

  Value Record::*member;
  std::string_view key;
  Kind kind;
  Column column;
  Fill fill = Fill::Plain;
  Omit omit = Omit::Never;

  constexpr bool stored() const { return column.position >= 0; }
};

namespace detail {
template <class F>
constexpr void set_option(F& f, Fill fill) {
  f.fill = fill;
}
template <class F>
constexpr void set_option(F& f, Omit omit) {
  f.omit = omit;
}
}  // namespace detail

template <class Record, class Value, class Kind, class... Options>
constexpr Field<Record, Value, Kind> field(Value Record::*member, std::string_view key, Kind kind, Column column,
                                           Options... options) {
  Field<Record, Value, Kind> f{member, key, kind, column};
  (detail::set_option(f, options), ...);
  return f;
}

// The table of each record: `name` (as reading errors say it, "struct TodoRecord"), `table` (the
// database table, empty when none) and `fields` (a tuple of Field in JSON key order).
template <class Record>
struct Fields;

template <class Record>
inline constexpr std::size_t field_count = std::tuple_size_v<std::remove_cvref_t<decltype(Fields<Record>::fields)>>;

// Calls `visit(field)` for every field of Record, in key order.
template <class Record, class Visit>
constexpr void each_field(Visit&& visit) {
  std::apply([&](const auto&... fields) { (visit(fields), ...); }, Fields<Record>::fields);
}

// The keys of Record in writing order.
template <class Record>
inline constexpr auto record_keys = [] {
  std::array<std::string_view, field_count<Record>> keys{};
  std::size_t i = 0;
  each_field<Record>([&](const auto& f) { keys[i++] = f.key; });
  return keys;
}();

// The number of columns of Record's table.
template <class Record>
inline constexpr std::size_t column_count = [] {
  std::size_t n = 0;
  each_field<Record>([&](const auto& f) { n += f.stored() ? 1 : 0; });
  return n;
}();

// Column names by their place.
template <class Record>
inline constexpr auto column_names = [] {
  std::array<std::string_view, column_count<Record>> names{};
  each_field<Record>([&](const auto& f) {
    if (f.stored()) names[static_cast<std::size_t>(f.column.position)] = f.column.name;
  });
  return names;
}();

// "SELECT <the columns in place order> FROM <table>": the rows of Record's table as the load reads
// them and the save compares them.
template <class Record>
const std::string& select_columns() {
  static const std::string text = [] {
    std::string out = "SELECT ";
    for (std::size_t i = 0; i < column_names<Record>.size(); ++i) {
      if (i > 0) out += ',';
      out += column_names<Record>[i];
    }
    return out + " FROM " + std::string(Fields<Record>::table);
  }();
  return text;
}

// True when the places of the columns are 0 .. column_count - 1, each once.
template <class Record>
constexpr bool columns_are_numbered() {
  std::array<bool, column_count<Record>> seen{};
  bool ok = true;
  each_field<Record>([&](const auto& f) {
    if (!f.stored()) return;
    const auto at = static_cast<std::size_t>(f.column.position);
    if (at >= seen.size() || seen[at]) {
      ok = false;
      return;
    }
    seen[at] = true;
  });
  return ok;
}

}  // namespace velmora::storage::snapshot
