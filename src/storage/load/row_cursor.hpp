// Reading the rows of one query by column position, with the column kinds of the stored records:
// each reader accepts only the storage classes of its kind and otherwise fails with a Database
// error naming the column ("Invalid column type Null at index: 1, name: title"). The cursor owns
// its prepared statement; it needs the storage class and real values of a column, which the
// connection's own statements do not tell.
//
// Threading: the caller holds the account slot's lock (or owns a store not yet installed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/database/connection.hpp"
#include "storage/database/storage_error.hpp"

struct sqlite3_stmt;

namespace velmora::storage::load {

class RowCursor {
 public:
  // Prepares `sql` on the connection; a failure is the Database error with SQLite's message.
  static StorageResult<RowCursor> open(Connection& connection, std::string_view sql);

  RowCursor(RowCursor&& other) noexcept;
  RowCursor& operator=(RowCursor&&) = delete;
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;
  ~RowCursor();

  StorageResult<void> bind_text(int index, std::string_view text);
  // true: a row is ready; false: the query has finished.
  StorageResult<bool> step();

  StorageResult<std::string> text(int column) const;
  StorageResult<std::optional<std::string>> optional_text(int column) const;
  StorageResult<std::int64_t> integer(int column) const;
  StorageResult<std::optional<std::int64_t>> optional_integer(int column) const;
  StorageResult<bool> boolean(int column) const;
  StorageResult<double> real(int column) const;
  StorageResult<std::optional<double>> optional_real(int column) const;
  // The text of a TEXT column without a copy; valid until the next step.
  StorageResult<std::string_view> text_view(int column) const;

  // The Database error "Conversion error from type <class> at index: <n>, <detail>".
  StorageError conversion_error(int column, std::string_view detail) const;
  // The Database error "Integer <value> out of range at index <n>".
  StorageError out_of_range(int column, std::int64_t value) const;

 private:
  RowCursor(Connection* connection, sqlite3_stmt* handle) : connection_(connection), handle_(handle) {}
  bool is_null(int column) const;
  StorageError wrong_type(int column) const;

  Connection* connection_;
  sqlite3_stmt* handle_;
};

}  // namespace velmora::storage::load
