/*
 * Wraps one prepared SQLite statement so that a caller can walk its rows and read columns with
 * strict type checks. A caller opens the cursor, binds any parameters, then steps; the readers
 * look at the current row, so they belong after a step that returned true and before the next one.
 * Value readers check the storage class before fetching, because SQLite's own fetch functions
 * convert silently, for instance NULL to 0. Failures travel as returned errors, with text taken
 * from the connection or built from the column.
 */
#include "storage/load/row_cursor.hpp"

#include <sqlite3.h>

#include <utility>

namespace velmora::storage::load {
namespace {

const char* class_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

}  // namespace

StorageResult<RowCursor> RowCursor::open(Connection& connection, std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const int rc = sqlite3_prepare_v3(connection.handle(), sql.data(), static_cast<int>(sql.size()), 0, &handle, nullptr);
  // SQLite reports success with a null statement for empty or comment-only SQL, so the null check
  // turns that case into a failure too.
  if (rc != SQLITE_OK || handle == nullptr) {
    if (handle != nullptr) sqlite3_finalize(handle);
    return std::unexpected(StorageError::database(connection.error_message()));
  }
  return RowCursor(&connection, handle);
}

// The source gives up its handle, so its destructor finalizes nothing and the statement is
// released once.
RowCursor::RowCursor(RowCursor&& other) noexcept
    : connection_(other.connection_), handle_(std::exchange(other.handle_, nullptr)) {}

RowCursor::~RowCursor() {
  if (handle_ != nullptr) sqlite3_finalize(handle_);
}

StorageResult<void> RowCursor::bind_text(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may die before the first step.
  // Parameter indexes start at 1, unlike column indexes.
  if (sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    return std::unexpected(StorageError::database(connection_->error_message()));
  }
  return {};
}

StorageResult<bool> RowCursor::step() {
  const int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    // Ends the statement's read as soon as the rows run out, not at destruction. Bound values
    // survive a reset, and another step would run the query from the start.
    sqlite3_reset(handle_);
    return false;
  }
  // The message is taken before the reset, which is itself a call on the connection and may change
  // it.
  StorageError error = StorageError::database(connection_->error_message());
  sqlite3_reset(handle_);
  return std::unexpected(std::move(error));
}

bool RowCursor::is_null(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

StorageError RowCursor::wrong_type(int column) const {
  const char* name = sqlite3_column_name(handle_, column);
  return StorageError::database(std::string("Invalid column type ") + class_name(sqlite3_column_type(handle_, column)) +
                                " at index: " + std::to_string(column) + ", name: " + (name ? name : ""));
}

StorageError RowCursor::conversion_error(int column, std::string_view detail) const {
  return StorageError::database(std::string("Conversion error from type ") +
                                class_name(sqlite3_column_type(handle_, column)) + " at index: " +
                                std::to_string(column) + ", " + std::string(detail));
}

StorageError RowCursor::out_of_range(int column, std::int64_t value) const {
  return StorageError::database("Integer " + std::to_string(value) + " out of range at index " +
                                std::to_string(column));
}

StorageResult<std::string_view> RowCursor::text_view(int column) const {
  // The class is checked before the text is fetched: asking for text from a number would make
  // SQLite convert the value, after which its reported type is no longer defined.
  if (sqlite3_column_type(handle_, column) != SQLITE_TEXT) return std::unexpected(wrong_type(column));
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
  // The size is asked for after the text, so it counts the UTF-8 bytes just fetched; text
  // containing a zero byte keeps its full length.
  const int size = sqlite3_column_bytes(handle_, column);
  return std::string_view(bytes ? bytes : "", static_cast<std::size_t>(size));
}

StorageResult<std::string> RowCursor::text(int column) const {
  auto view = text_view(column);
  if (!view) return std::unexpected(std::move(view.error()));
  return std::string(*view);
}

StorageResult<std::optional<std::string>> RowCursor::optional_text(int column) const {
  // NULL is settled first because the strict reader would refuse it; other wrong classes still
  // fail.
  if (is_null(column)) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<std::string>(std::move(*value));
}

StorageResult<std::int64_t> RowCursor::integer(int column) const {
  if (sqlite3_column_type(handle_, column) != SQLITE_INTEGER) return std::unexpected(wrong_type(column));
  return static_cast<std::int64_t>(sqlite3_column_int64(handle_, column));
}

StorageResult<std::optional<std::int64_t>> RowCursor::optional_integer(int column) const {
  if (is_null(column)) return std::optional<std::int64_t>();
  auto value = integer(column);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<std::int64_t>(*value);
}

StorageResult<bool> RowCursor::boolean(int column) const {
  auto value = integer(column);
  if (!value) return std::unexpected(std::move(value.error()));
  // A nonzero integer such as 2 also reads as true, while NULL fails in `integer`.
  return *value != 0;
}

StorageResult<double> RowCursor::real(int column) const {
  const int type = sqlite3_column_type(handle_, column);
  // Whole numbers may be stored with the INTEGER class, so a stored 3 is accepted and reads as
  // 3.0; numeric text is refused.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::unexpected(wrong_type(column));
  return sqlite3_column_double(handle_, column);
}

StorageResult<std::optional<double>> RowCursor::optional_real(int column) const {
  if (is_null(column)) return std::optional<double>();
  auto value = real(column);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<double>(*value);
}

}  // namespace velmora::storage::load
