#include "storage/save/record_tables.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/snapshot/record_fields.hpp"
#include "storage/snapshot/record_writers.hpp"

// Only what differs is written. Every table's stored rows are read first as exact signatures of
// their column values (type and value of every column, in the upsert's column order); a record
// whose converted values have the same signature is already stored exactly as the upsert would
// store it, and is left alone. Rows of ids the snapshot no longer carries are deleted one by one,
// tag links are rewritten only for to-dos whose set of tags changed. The tables end up exactly as
// a full rewrite (upsert of every record, NOT IN pruning, links rebuilt) would leave them, with the
// same failures, but an unchanged save writes nothing and a small change writes a few pages.

namespace velmora::storage::save {
namespace {

namespace snap = snapshot;

StorageError database_error(std::string text) { return StorageError::database(std::move(text)); }

// One record's column values, in the order of its upsert's parameters (the id first).
class Row {
 public:
  Row& text(std::string_view value) { return push({Kind::Text, 0, 0, value}); }
  Row& text(const std::string& value) { return text(std::string_view(value)); }
  Row& text(const std::optional<std::string>& value) { return value ? text(std::string_view(*value)) : null(); }
  Row& integer(std::int64_t value) { return push({Kind::Integer, value, 0, {}}); }
  Row& integer(const std::optional<std::int64_t>& value) { return value ? integer(*value) : null(); }
  Row& integer(const std::optional<std::uint32_t>& value) {
    return value ? integer(static_cast<std::int64_t>(*value)) : null();
  }
  Row& flag(bool value) { return integer(value ? 1 : 0); }
  Row& real(double value) { return push({Kind::Real, 0, value, {}}); }
  Row& real(const std::optional<double>& value) { return value ? real(*value) : null(); }
  Row& null() { return push({Kind::Null, 0, 0, {}}); }

  // The same encoding as append_stored_signature below gives for the row SQLite would store.
  void signature(std::string& out) const {
    out.clear();
    for (const auto& v : values_) {
      switch (v.kind) {
        case Kind::Null: out += 'N'; break;
        case Kind::Integer: append_bytes(out, 'I', &v.i, sizeof v.i); break;
        case Kind::Real: append_bytes(out, 'R', &v.d, sizeof v.d); break;
        case Kind::Text: append_text(out, v.s.data(), v.s.size()); break;
      }
    }
  }

  // True when `signature` is exactly what signature() would give, compared in place.
  bool matches(std::string_view signature) const {
    std::size_t at = 0;
    for (const auto& v : values_) {
      if (at >= signature.size()) return false;
      const char tag = signature[at];
      switch (v.kind) {
        case Kind::Null:
          if (tag != 'N') return false;
          at += 1;
          break;
        case Kind::Integer:
          if (tag != 'I' || signature.size() - at < 9 || std::memcmp(signature.data() + at + 1, &v.i, 8) != 0) {
            return false;
          }
          at += 9;
          break;
        case Kind::Real:
          if (tag != 'R' || signature.size() - at < 9 || std::memcmp(signature.data() + at + 1, &v.d, 8) != 0) {
            return false;
          }
          at += 9;
          break;
        case Kind::Text: {
          std::uint32_t length = 0;
          if (tag != 'T' || signature.size() - at < 5) return false;
          std::memcpy(&length, signature.data() + at + 1, sizeof length);
          if (length != v.s.size() || signature.size() - at - 5 < length ||
              std::memcmp(signature.data() + at + 5, v.s.data(), length) != 0) {
            return false;
          }
          at += 5 + length;
          break;
        }
      }
    }
    return at == signature.size();
  }

  void clear() {
    values_.clear();
    next_ = 0;
  }

  // Starts a row of `columns` values, each then set by at(place) and one of the value functions.
  void start(std::size_t columns) {
    values_.assign(columns, Value{Kind::Null, 0, 0, {}});
    if (texts_.size() < columns) texts_.resize(columns);
    next_ = columns;
  }
  Row& at(std::size_t place) {
    next_ = place;
    return *this;
  }
  // An empty text the row keeps for the value at `place`, for values made for the row.
  std::string& text_at(std::size_t place) {
    texts_[place].clear();
    return texts_[place];
  }

  SqlResult bind(Statement& statement) const {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (auto bound = bind_one(statement, i); !bound) return bound;
    }
    return {};
  }

  // Binds the values at the given positions straight to a statement that runs before the row's
  // texts change (parameter = position + 1). False on a failure (the connection has the message).
  bool bind_static(sqlite3_stmt* statement, const std::vector<std::size_t>& positions) const {
    for (const auto i : positions) {
      const auto& v = values_[i];
      const int index = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      switch (v.kind) {
        case Kind::Null: rc = sqlite3_bind_null(statement, index); break;
        case Kind::Integer: rc = sqlite3_bind_int64(statement, index, v.i); break;
        case Kind::Real: rc = sqlite3_bind_double(statement, index, v.d); break;
        case Kind::Text:
          // An empty view may hold a null pointer, which would bind NULL instead of the empty text.
          rc = sqlite3_bind_text64(statement, index, v.s.data() != nullptr ? v.s.data() : "", v.s.size(),
                                   SQLITE_STATIC, SQLITE_UTF8);
          break;
      }
      if (rc != SQLITE_OK) return false;
    }
    return true;
  }

  static void append_bytes(std::string& out, char tag, const void* data, std::size_t size) {
    out += tag;
    out.append(static_cast<const char*>(data), size);
  }
  static void append_text(std::string& out, const char* data, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    append_bytes(out, 'T', &length, sizeof length);
    out.append(data, size);
  }
  // The text of column `column` of a signature, or nullopt when that column is not text.
  static std::optional<std::string_view> text_column(std::string_view signature, std::size_t column) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < column && at < signature.size(); ++i) at += encoded_size(signature, at);
    if (at >= signature.size() || signature[at] != 'T') return std::nullopt;
    return signature.substr(at + 5, encoded_size(signature, at) - 5);
  }
  // The length of the encoded column that starts at `at`.
  static std::size_t encoded_size(std::string_view signature, std::size_t at) {
    switch (signature[at]) {
      case 'I':
      case 'R': return 1 + 8;
      case 'T': {
        std::uint32_t length = 0;
        std::memcpy(&length, signature.data() + at + 1, sizeof length);
        return 1 + sizeof length + length;
      }
      default: return 1;
    }
  }

 private:
  SqlResult bind_one(Statement& statement, std::size_t position) const {
    const auto& v = values_[position];
    const int index = static_cast<int>(position) + 1;
    {
      SqlResult bound;
      switch (v.kind) {
        case Kind::Null: bound = statement.bind_null(index); break;
        case Kind::Integer: bound = statement.bind_int64(index, v.i); break;
        case Kind::Text: bound = statement.bind_text(index, v.s); break;
        case Kind::Real: bound = statement.bind_double(index, v.d); break;
      }
      return bound;
    }
  }

  enum class Kind { Null, Integer, Real, Text };
  struct Value {
    Kind kind;
    std::int64_t i;
    double d;
    std::string_view s;
  };
  Row& push(Value value) {
    if (next_ < values_.size()) {
      values_[next_] = value;
    } else {
      values_.push_back(value);
    }
    ++next_;
    return *this;
  }
  std::vector<Value> values_;
  std::size_t next_ = 0;  // where the next value goes
  std::vector<std::string> texts_;
};

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Appends the signature of the current row, column by column (see Row::signature).
void append_stored_signature(sqlite3_stmt* statement, int columns, std::string& out) {
  for (int i = 0; i < columns; ++i) {
    sqlite3_value* value = sqlite3_column_value(statement, i);  // one lock per column; value_* take none
    switch (sqlite3_value_type(value)) {
      case SQLITE_NULL: out += 'N'; break;
      case SQLITE_INTEGER: {
        const std::int64_t number = sqlite3_value_int64(value);
        Row::append_bytes(out, 'I', &number, sizeof number);
        break;
      }
      case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        Row::append_bytes(out, 'R', &number, sizeof number);
        break;
      }
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        Row::append_text(out, text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        break;
      }
      default: out += 'B'; break;  // never what a record converts to
    }
  }
}

StorageResult<RawStatement> prepare_raw(Connection& connection, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(database_error(connection.error_message()));
  }
  return RawStatement(raw);
}

StorageResult<void> run_cached(Connection& connection, std::string_view sql, const Row& row) {
  auto statement = connection.cached(sql);
  if (!statement) return std::unexpected(database_error(std::move(statement.error())));
  if (auto bound = row.bind(*statement); !bound) return std::unexpected(database_error(std::move(bound.error())));
  if (auto done = statement->run(); !done) return std::unexpected(database_error(std::move(done.error())));
  return {};
}

// One record table: its stored rows by id, and the ids this snapshot carries. Signatures of the
// stored rows live in a few large chunks; ids are viewed in them or in the snapshot, which
// outlives the table.
class Table {
 public:
  Table(std::string_view select, std::string_view upsert, std::string_view remove)
      : select_(select), upsert_(upsert), remove_(remove) {
    // The column names, in parameter order, are the select list.
    std::string_view list = select.substr(7, select.find(" FROM ") - 7);
    name_ = select.substr(select.find(" FROM ") + 6);
    while (!list.empty()) {
      const auto comma = list.find(',');
      columns_.push_back(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
  }

  StorageResult<void> load(Connection& connection) {
    auto statement = prepare_raw(connection, select_);
    if (!statement) return std::unexpected(std::move(statement.error()));
    const int columns = sqlite3_column_count(statement->get());
    struct Span {
      const char* id_at;
      std::size_t id_size;
      const char* signature_at;
      std::size_t signature_size;
    };
    std::vector<Span> spans;
    std::string& signature = scratch_;
    for (;;) {
      const int rc = sqlite3_step(statement->get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return std::unexpected(database_error(connection.error_message()));
      signature.clear();
      append_stored_signature(statement->get(), columns, signature);
      Span span{0, 0, 0, signature.size()};
      if (signature[0] == 'T') {
        // A text id is viewed where the signature holds it.
        std::uint32_t length = 0;
        std::memcpy(&length, signature.data() + 1, sizeof length);
        span.id_size = length;
        span.signature_at = keep(signature, {});
        span.id_at = span.signature_at + 1 + sizeof length;
      } else {
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement->get(), 0));
        span.id_size = static_cast<std::size_t>(sqlite3_column_bytes(statement->get(), 0));
        span.signature_at = keep(signature, id ? std::string_view(id, span.id_size) : std::string_view());
        span.id_at = span.signature_at + signature.size();
      }
      spans.push_back(span);
    }
    stored_.reserve(spans.size());
    for (const auto& span : spans) {
      stored_.insert_or_assign(std::string_view(span.id_at, span.id_size),
                               Stored{std::string_view(span.signature_at, span.signature_size), {}, false, false});
    }
    return {};
  }

  // Marks the id as carried and writes the row unless it is stored exactly so: a new id through
  // the upsert, a stored one by updating just the columns whose values differ (the row ends up as
  // the upsert would leave it; indexes and triggers of unchanged columns are not touched).
  StorageResult<void> put(Connection& connection, std::string_view id, const Row& row) {
    auto found = stored_.find(id);
    if (found != stored_.end()) {
      if (found->second.put) repeated_ = true;
      found->second.carried = found->second.put = true;
      if (row.matches(found->second.signature)) return {};
    }
    row.signature(scratch_);
    if (found == stored_.end()) {
      if (auto done = run_cached(connection, upsert_, row); !done) return done;
      found = stored_.emplace(id, Stored{{}, {}, true, true}).first;
    } else if (auto done = update_changed(connection, found->second.signature, row); !done) {
      return done;
    }
    // A later record with the same id compares against what was just written.
    found->second.owned = scratch_;
    found->second.signature = found->second.owned;
    return {};
  }

  // The stored signature of `id`, while its row is stored and not yet put by this call.
  std::optional<std::string_view> stored_signature(std::string_view id) const {
    const auto found = stored_.find(id);
    if (found == stored_.end()) return std::nullopt;
    return found->second.signature;
  }
  template <class Visit>
  void each_stored(Visit&& visit) const {
    for (const auto& [id, stored] : stored_) visit(id, stored.signature);
  }

  // Whether some id was put more than once.
  bool repeated() const { return repeated_; }

  // Marks a stored id as carried before its record is put (an id not stored yet needs no mark).
  void carry(std::string_view id) {
    if (const auto found = stored_.find(id); found != stored_.end()) found->second.carried = true;
  }

  // Deletes every stored row whose id the snapshot does not carry.
  StorageResult<void> prune(Connection& connection) {
    std::vector<std::string_view> dropped;
    for (const auto& [id, stored] : stored_) {
      if (!stored.carried) dropped.push_back(id);
    }
    for (const auto id : dropped) {
      Row row;
      row.text(id);
      if (auto done = run_cached(connection, remove_, row); !done) return done;
      stored_.erase(id);
    }
    return {};
  }

 private:
  struct Stored {
    std::string_view signature;
    std::string owned;  // the signature of a row written by this save
    bool carried = false;  // the snapshot holds this id
    bool put = false;  // a record of this id has been put
  };

  StorageResult<void> update_changed(Connection& connection, std::string_view stored, const Row& row) {
    changed_.clear();
    std::size_t at_stored = 0, at_new = 0;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      const auto stored_size = Row::encoded_size(stored, at_stored);
      const auto new_size = Row::encoded_size(scratch_, at_new);
      if (column > 0 && stored.substr(at_stored, stored_size) != std::string_view(scratch_).substr(at_new, new_size)) {
        changed_.push_back(column);
      }
      at_stored += stored_size;
      at_new += new_size;
    }
    if (changed_.empty()) return {};
    sqlite3_stmt* statement = update_statement(connection);
    if (statement == nullptr) return std::unexpected(database_error(connection.error_message()));
    changed_.insert(changed_.begin(), 0);  // the id
    const bool bound = row.bind_static(statement, changed_);
    const int rc = bound ? sqlite3_step(statement) : SQLITE_ERROR;
    std::optional<std::string> failure;
    if (!bound || rc != SQLITE_DONE) failure = connection.error_message();
    sqlite3_reset(statement);
    if (failure) return std::unexpected(database_error(std::move(*failure)));
    return {};
  }

  // The update of the columns in `changed_`, prepared once per call; a run of rows that change
  // the same columns (a save that touched every to-do) reuses the last one without a lookup.
  sqlite3_stmt* update_statement(Connection& connection) {
    if (last_update_ != nullptr && changed_ == last_changed_) return last_update_;
    std::string key(changed_.size() * sizeof(std::size_t), '\0');
    std::memcpy(key.data(), changed_.data(), key.size());
    auto found = updates_.find(key);
    if (found == updates_.end()) {
      std::string text = "UPDATE " + std::string(name_) + " SET ";
      for (std::size_t i = 0; i < changed_.size(); ++i) {
        if (i > 0) text += ',';
        text += std::string(columns_[changed_[i]]) + "=?" + std::to_string(changed_[i] + 1);
      }
      text += " WHERE id=?1";
      auto prepared = prepare_raw(connection, text);
      if (!prepared) return nullptr;
      found = updates_.emplace(std::move(key), std::move(*prepared)).first;
    }
    last_changed_ = changed_;
    last_update_ = found->second.get();
    return last_update_;
  }

  std::string_view select_, upsert_, remove_, name_;
  std::vector<std::string_view> columns_;
  std::vector<std::size_t> changed_;
  // Update statements of this call, by the set of changed columns.
  std::unordered_map<std::string, RawStatement> updates_;
  std::vector<std::size_t> last_changed_;
  sqlite3_stmt* last_update_ = nullptr;
  // Copies `signature` followed by `suffix` into the stored bytes, which never move once
  // written (chunks are filled up to the size they were reserved with); returns where it starts.
  const char* keep(std::string_view signature, std::string_view suffix) {
    const std::size_t size = signature.size() + suffix.size();
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size) {
      chunks_.emplace_back().reserve(std::max<std::size_t>(size, kChunkSize));
    }
    std::string& chunk = chunks_.back();
    const std::size_t at = chunk.size();
    chunk.append(signature).append(suffix);
    return chunk.data() + at;
  }
  static constexpr std::size_t kChunkSize = 1 << 20;
  std::deque<std::string> chunks_;
  std::unordered_map<std::string_view, Stored> stored_;
  std::string scratch_;
  bool repeated_ = false;
};

// Serialising every to-do's steps is the largest cost of a save that changed little. A step list
// exactly equal to the one the same to-do had in the previous save reuses that save's text; the
// memo keeps the lists of the last save only. Equality is exact (JSON types and the bits of
// numbers), since 1 and 1.0 or 0.0 and -0.0 compare equal but are written differently.
bool same_json(const snap::Json& a, const snap::Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case snap::Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x.key() != y.key() || !same_json(*x, *y)) return false;
      }
      return true;
    }
    case snap::Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_json(a[i], b[i])) return false;
      }
      return true;
    }
    case snap::Json::value_t::number_float: {
      const double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

bool same_steps(const std::vector<snap::TodoStep>& a, const std::vector<snap::TodoStep>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto &x = a[i], &y = b[i];
    bool same = x.extras.size() == y.extras.size();
    snap::each_field<snap::TodoStep>([&](const auto& f) { same = same && x.*f.member == y.*f.member; });
    if (!same) return false;
    for (auto p = x.extras.begin(), q = y.extras.begin(); p != x.extras.end(); ++p, ++q) {
      if (p->first != q->first || !same_json(p->second, q->second)) return false;
    }
  }
  return true;
}

class StepTexts {
 public:
  // The text of the steps of to-do `id`; valid until the next call for the same id.
  const std::string& text_for(const std::string& id, const std::vector<snap::TodoStep>& steps) {
    Entry& entry = entries_[id];
    if (entry.save != save_) ++carried_;
    entry.save = save_;
    if (entry.text.empty() || !same_steps(entry.steps, steps)) {
      entry.text = snap::serialize_todo_step(steps);
      entry.steps = steps;
    }
    return entry.text;
  }
  // Ends one save: lists of to-dos it did not carry are dropped.
  void finish() {
    if (carried_ != entries_.size()) {
      std::erase_if(entries_, [&](const auto& entry) { return entry.second.save != save_; });
    }
    carried_ = 0;
    ++save_;
  }

 private:
  struct Entry {
    std::vector<snap::TodoStep> steps;
    std::string text;
    std::uint64_t save = 0;
  };
  std::unordered_map<std::string, Entry> entries_;
  std::size_t carried_ = 0;  // entries this save has used
  std::uint64_t save_ = 1;
};

// One memo for the process; saves of different accounts may share it, as the text depends only
// on the steps.
std::mutex step_texts_lock;
StepTexts step_texts;

constexpr std::string_view kLinkTag = "INSERT OR IGNORE INTO todo_tags(todo_id,tag_id) VALUES (?1,?2)";

constexpr std::string_view kUpsertSettings =
    "INSERT INTO app_settings(id,json) VALUES (1,?1) ON CONFLICT(id) DO UPDATE SET json=excluded.json";

// "INSERT INTO <table>(<columns>) VALUES (?1,..) ON CONFLICT(id) DO UPDATE SET <column>=excluded.<column>,.."
// over the columns of Record's table in place order (the id first).
template <class Record>
const std::string& upsert_statement() {
  static const std::string text = [] {
    const auto& columns = snap::column_names<Record>;
    std::string names, values, updates;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::string name(columns[i]);
      names += (i > 0 ? "," : "") + name;
      values += (i > 0 ? ",?" : "?") + std::to_string(i + 1);
      if (i > 0) updates += (i > 1 ? "," : "") + name + "=excluded." + name;
    }
    return "INSERT INTO " + std::string(snap::Fields<Record>::table) + "(" + names + ") VALUES (" + values +
           ") ON CONFLICT(id) DO UPDATE SET " + updates;
  }();
  return text;
}

template <class Record>
Table table_of() {
  static const std::string remove = "DELETE FROM " + std::string(snap::Fields<Record>::table) + " WHERE id=?1";
  return Table(snap::select_columns<Record>(), upsert_statement<Record>(), remove);
}

// One value into its column, by the kind of its field; the values are viewed where they are, or
// kept by the row where the column holds text made from them.
namespace as = snap::as;
void bind_value(Row& row, std::size_t at, const std::string& v, as::Text) { row.at(at).text(v); }
void bind_value(Row& row, std::size_t at, const std::optional<std::string>& v, as::OptionalText) { row.at(at).text(v); }
void bind_value(Row& row, std::size_t at, bool v, as::Flag) { row.at(at).flag(v); }
void bind_value(Row& row, std::size_t at, std::int64_t v, as::Whole) { row.at(at).integer(v); }
void bind_value(Row& row, std::size_t at, const std::optional<std::int64_t>& v, as::OptionalWhole) {
  row.at(at).integer(v);
}
// A to-do is complete only through its done flag; the percentage stops short of it.
void bind_value(Row& row, std::size_t at, std::uint8_t v, as::Percent) {
  row.at(at).integer(std::min<std::int64_t>(v, 99));
}
void bind_value(Row& row, std::size_t at, const std::optional<std::uint32_t>& v, as::Count) { row.at(at).integer(v); }
void bind_value(Row& row, std::size_t at, double v, as::Real) { row.at(at).real(v); }
void bind_value(Row& row, std::size_t at, const std::optional<double>& v, as::OptionalReal) { row.at(at).real(v); }
template <class List, class Kind>
void bind_value(Row& row, std::size_t at, const List& values, Kind) {
  std::string& text = row.text_at(at);
  snap::append_json_list(text, values);
  row.at(at).text(text);
}
void bind_value(Row& row, std::size_t at, const std::optional<snap::Json>& v, as::FreeJson) {
  if (!v) {
    row.at(at).null();
    return;
  }
  std::string& text = row.text_at(at);
  text = v->dump(-1, ' ', false, snap::Json::error_handler_t::replace);
  row.at(at).text(text);
}

// The row of one record, in column order. The steps of to-dos come from the memo of the last save.
template <class Record>
void fill_row(Row& row, const Record& record) {
  row.start(snap::column_count<Record>);
  snap::each_field<Record>([&](const auto& f) {
    if (!f.stored()) return;
    const auto at = static_cast<std::size_t>(f.column.position);
    const auto& value = record.*f.member;
    if constexpr (std::is_same_v<Record, snap::TodoRecord> &&
                  std::is_same_v<std::remove_cvref_t<decltype(value)>, std::vector<snap::TodoStep>>) {
      row.at(at).text(step_texts.text_for(record.id, value));
    } else {
      bind_value(row, at, value, f.kind);
    }
  });
}

// Puts every record of a list that needs nothing but its row.
template <class Record>
StorageResult<void> put_all(Connection& connection, Table& table, Row& row, const std::vector<Record>& records) {
  for (const auto& r : records) {
    fill_row(row, r);
    if (auto done = table.put(connection, r.id, row); !done) return done;
  }
  return {};
}

#define VELMORA_TRY(expr)                          \
  do {                                             \
    if (auto done_ = (expr); !done_) return done_; \
  } while (false)

// Tag names are unique under SQLite's NOCASE collation, which folds ASCII letters only.
std::string folded_name(std::string_view name) {
  std::string out(name);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// The tags this write stores, in snapshot order: of records sharing an id the last one (as
// writing them in turn would leave it), then of tags sharing a name the first one.
std::vector<const snap::TagRecord*> tags_to_store(const std::vector<snap::TagRecord>& tags, RecordsReport& report) {
  std::vector<const snap::TagRecord*> kept;
  kept.reserve(tags.size());
  std::unordered_map<std::string_view, std::size_t> by_id;
  for (const auto& t : tags) {
    const auto [found, added] = by_id.try_emplace(t.id, kept.size());
    if (added) {
      kept.push_back(&t);
    } else {
      kept[found->second] = &t;
    }
  }
  std::unordered_set<std::string> names;
  std::erase_if(kept, [&](const snap::TagRecord* t) {
    if (names.insert(folded_name(t->name)).second) return false;
    ++report.duplicate_tags;
    return true;
  });
  return kept;
}

// When a tag's new name is still held by another stored tag (names exchanged or rotated), every
// stored tag whose name changes first takes a temporary name, unique without regard to case and
// held by no tag, so that no step of the renaming meets the unique index. The upserts that follow
// give the final names (the stored signatures still hold the old names, so the name column is
// seen as changed and written).
StorageResult<void> free_changing_tag_names(Connection& connection, const Table& tags,
                                            const std::vector<const snap::TagRecord*>& kept) {
  std::unordered_map<std::string, std::string_view> holders;  // folded stored name -> tag id
  tags.each_stored([&](std::string_view id, std::string_view signature) {
    if (const auto name = Row::text_column(signature, 1)) holders.emplace(folded_name(*name), id);
  });
  const bool clash = std::ranges::any_of(kept, [&](const snap::TagRecord* t) {
    const auto holder = holders.find(folded_name(t->name));
    return holder != holders.end() && holder->second != t->id;
  });
  if (!clash) return {};

  std::unordered_set<std::string> taken;
  for (const auto& entry : holders) taken.insert(entry.first);
  for (const auto* t : kept) taken.insert(folded_name(t->name));
  static constexpr char kHex[] = "0123456789abcdef";
  Row row;
  for (const auto* t : kept) {
    const auto signature = tags.stored_signature(t->id);
    if (!signature || Row::text_column(*signature, 1) == std::optional<std::string_view>(t->name)) continue;
    std::string temporary = "\x01";
    for (const unsigned char byte : t->id) {
      temporary += kHex[byte >> 4];
      temporary += kHex[byte & 0xF];
    }
    while (taken.contains(temporary)) temporary.insert(0, 1, '\x01');  // lower case already
    taken.insert(temporary);
    row.clear();
    row.text(t->id).text(temporary);
    VELMORA_TRY(run_cached(connection, "UPDATE tags SET name=?2 WHERE id=?1", row));
  }
  return {};
}

// Tag links are compared as sets per to-do by one merge of two sorted lists: the stored pairs in
// primary-key order (to-do, then tag, in byte order) and the snapshot's pairs sorted the same way
// (a to-do id listed twice links to the tags of both records). Only to-dos whose set differs have
// their links deleted and inserted; the order of the rows of a set is of no account, as the load
// reads them sorted.
using Link = std::pair<std::string_view, std::string_view>;

StorageResult<void> read_stored_links(Connection& connection, std::string& text, std::vector<Link>& links) {
  auto statement = prepare_raw(connection, "SELECT todo_id,tag_id FROM todo_tags ORDER BY todo_id,tag_id");
  if (!statement) return std::unexpected(std::move(statement.error()));
  std::vector<std::size_t> ends;  // the end of each id in `text`, two per row
  for (;;) {
    const int rc = sqlite3_step(statement->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return std::unexpected(database_error(connection.error_message()));
    for (int column = 0; column < 2; ++column) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement->get(), column));
      if (value) text.append(value, static_cast<std::size_t>(sqlite3_column_bytes(statement->get(), column)));
      ends.push_back(text.size());
    }
  }
  const std::string_view all(text);
  links.reserve(ends.size() / 2);
  for (std::size_t i = 0, start = 0; i + 1 < ends.size(); i += 2) {
    links.emplace_back(all.substr(start, ends[i] - start), all.substr(ends[i], ends[i + 1] - ends[i]));
    start = ends[i + 1];
  }
  return {};
}

bool same_links(const std::vector<Link>& stored, std::size_t first, std::size_t last,
                std::span<const std::string_view> tags) {
  return last - first == tags.size() &&
         std::equal(tags.begin(), tags.end(), stored.begin() + static_cast<std::ptrdiff_t>(first),
                    [](std::string_view tag, const Link& link) { return tag == link.second; });
}

// Replaces the stored links of to-do `id` (stored[first, last)) by `tags` (sorted, no repeats)
// unless they are the same. Tags not in `known` are dropped from `tags` first and counted; a set
// equal to the stored one needs no look-up, as stored links name only tags this write keeps (the
// links of dropped tags went with them).
StorageResult<void> relink(Connection& connection, std::string_view id, const std::vector<Link>& stored,
                           std::size_t first, std::size_t last, std::vector<std::string_view>& tags,
                           const std::unordered_set<std::string_view>& known, RecordsReport& report) {
  if (same_links(stored, first, last, tags)) return {};
  const auto before = tags.size();
  std::erase_if(tags, [&](std::string_view tag) { return !known.contains(tag); });
  report.unknown_tag_links += before - tags.size();
  if (same_links(stored, first, last, tags)) return {};
  Row row;
  if (last > first) {
    row.text(id);
    VELMORA_TRY(run_cached(connection, "DELETE FROM todo_tags WHERE todo_id=?1", row));
  }
  for (const auto tag : tags) {
    row.clear();
    row.text(id).text(tag);
    VELMORA_TRY(run_cached(connection, kLinkTag, row));
  }
  return {};
}

// `repeated`: some to-do id occurs more than once in `todos`. Links to tags not in `known` are
// left out and counted.
StorageResult<void> write_links(Connection& connection, const std::vector<snap::TodoRecord>& todos, bool repeated,
                                const std::unordered_set<std::string_view>& known, RecordsReport& report) {
  std::string text;
  std::vector<Link> stored;
  VELMORA_TRY(read_stored_links(connection, text, stored));

  // The stored links of each to-do, as a range of `stored` (which is ordered by to-do).
  std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> stored_by_todo;
  stored_by_todo.reserve(todos.size());
  for (std::size_t i = 0; i < stored.size();) {
    std::size_t end = i + 1;
    while (end < stored.size() && stored[end].first == stored[i].first) ++end;
    stored_by_todo.emplace(stored[i].first, std::pair{i, end});
    i = end;
  }

  // Each to-do against its own stored range; the snapshot's order of to-dos does not matter, as
  // every to-do's links are replaced independently. An id listed twice takes the merge below.
  if (!repeated) {
    std::vector<std::string_view> tags;
    for (const auto& t : todos) {
      tags.assign(t.tag_ids.begin(), t.tag_ids.end());
      std::sort(tags.begin(), tags.end());
      tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
      const auto found = stored_by_todo.find(t.id);
      const auto range = found == stored_by_todo.end() ? std::pair<std::size_t, std::size_t>{0, 0} : found->second;
      VELMORA_TRY(relink(connection, t.id, stored, range.first, range.second, tags, known, report));
    }
    return {};
  }

  std::vector<std::string_view> ids;
  std::vector<Link> wanted;
  ids.reserve(todos.size());
  for (const auto& t : todos) {
    ids.emplace_back(t.id);
    for (const auto& tag_id : t.tag_ids) wanted.emplace_back(t.id, tag_id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

  std::size_t at_stored = 0, at_wanted = 0;
  std::vector<std::string_view> tags;
  for (const auto id : ids) {
    while (at_stored < stored.size() && stored[at_stored].first < id) ++at_stored;
    const std::size_t stored_first = at_stored;
    while (at_stored < stored.size() && stored[at_stored].first == id) ++at_stored;
    tags.clear();
    for (; at_wanted < wanted.size() && wanted[at_wanted].first == id; ++at_wanted) {
      tags.push_back(wanted[at_wanted].second);
    }
    VELMORA_TRY(relink(connection, id, stored, stored_first, at_stored, tags, known, report));
  }
  return {};
}

StorageResult<void> write_settings(Connection& connection, const snap::Json& settings) {
  std::string text;
  try {
    text = settings.dump();
  } catch (const snap::Json::exception& error) {
    return std::unexpected(StorageError::json(error.what()));
  }
  auto statement = connection.cached("SELECT json FROM app_settings WHERE id=1");
  if (!statement) return std::unexpected(database_error(std::move(statement.error())));
  auto row = statement->step();
  if (!row) return std::unexpected(database_error(std::move(row.error())));
  if (*row && !statement->column_is_null(0) && statement->column_text(0) == text) return {};
  Row values;
  values.text(text);
  return run_cached(connection, kUpsertSettings, values);
}

}  // namespace

StorageResult<void> replace_all_records(Connection& connection, const snap::AppSnapshot& snapshot,
                                        RecordsReport* report) {
  Table categories = table_of<snap::CategoryRecord>();
  Table tags = table_of<snap::TagRecord>();
  Table todos = table_of<snap::TodoRecord>();
  Table notes = table_of<snap::NoteRecord>();
  Table templates = table_of<snap::TodoTemplate>();
  Table presets = table_of<snap::QuickAddPreset>();
  Table filters = table_of<snap::SavedFilter>();
  Table reminders = table_of<snap::AdvancedReminder>();
  for (Table* table : {&categories, &tags, &todos, &notes, &templates, &presets, &filters, &reminders}) {
    VELMORA_TRY(table->load(connection));
  }

  Row row;  // reused: one allocation for all records
  VELMORA_TRY(put_all(connection, categories, row, snapshot.categories));

  // Dropped tags go first, so a name they held can be taken by another tag of this snapshot.
  RecordsReport left_out;
  const auto kept_tags = tags_to_store(snapshot.tags, left_out);
  std::unordered_set<std::string_view> known_tags;
  known_tags.reserve(kept_tags.size());
  for (const auto* t : kept_tags) {
    tags.carry(t->id);
    known_tags.insert(t->id);
  }
  VELMORA_TRY(tags.prune(connection));
  VELMORA_TRY(free_changing_tag_names(connection, tags, kept_tags));
  for (const auto* t : kept_tags) {
    fill_row(row, *t);
    VELMORA_TRY(tags.put(connection, t->id, row));
  }

  std::unique_lock memo(step_texts_lock);
  const auto stored = put_all(connection, todos, row, snapshot.todos);
  step_texts.finish();
  memo.unlock();
  VELMORA_TRY(stored);
  VELMORA_TRY(write_links(connection, snapshot.todos, todos.repeated(), known_tags, left_out));

  VELMORA_TRY(put_all(connection, notes, row, snapshot.notes));
  VELMORA_TRY(put_all(connection, templates, row, snapshot.templates));
  VELMORA_TRY(put_all(connection, presets, row, snapshot.quick_add_presets));
  VELMORA_TRY(put_all(connection, filters, row, snapshot.saved_filters));
  VELMORA_TRY(put_all(connection, reminders, row, snapshot.advanced_reminders));

  // What hung on dropped rows goes with them through the foreign-key cascades and triggers.
  for (Table* table : {&todos, &tags, &categories, &notes, &templates, &presets, &filters, &reminders}) {
    VELMORA_TRY(table->prune(connection));
  }
  VELMORA_TRY(write_settings(connection, snapshot.settings));
  if (report) {
    report->unknown_tag_links += left_out.unknown_tag_links;
    report->duplicate_tags += left_out.duplicate_tags;
  }
  return {};
}

}  // namespace velmora::storage::save
