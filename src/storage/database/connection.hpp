// A thin RAII layer over one SQLite connection: opening, batches, prepared statements (owned, or
// borrowed from the connection's cache of statements that are run again and again), and the
// connection's last error text. Errors are SQLite's own messages.
//
// Threading: a Connection and its statements belong to one thread at a time; the account store's
// connection is only used while the account slot's lock is held. Connections are opened without
// SQLite's own per-connection mutex, which that rule makes unnecessary.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::storage {

using SqlResult = std::expected<void, std::string>;

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1, as in the SQL text ("?1").
  SqlResult bind_text(int index, std::string_view text);
  SqlResult bind_int64(int index, std::int64_t value);
  SqlResult bind_double(int index, double value);
  SqlResult bind_null(int index);
  SqlResult bind_blob(int index, std::span<const std::uint8_t> bytes);

  // true: a row is ready; false: the statement has finished.
  std::expected<bool, std::string> step();
  // Steps to the end, ignoring rows.
  SqlResult run();

  bool column_is_null(int column) const;
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  std::string column_text(int column) const;

 private:
  friend class Connection;
  Statement(sqlite3_stmt* handle, bool* borrowed_flag) : handle_(handle), borrowed_(borrowed_flag) {}
  void release() noexcept;

  sqlite3_stmt* handle_ = nullptr;
  bool* borrowed_ = nullptr;  // the cache entry's in-use flag, or null for an owned statement
};

class Connection {
 public:
  enum class Mode { ReadWriteCreate, ReadWrite };

  // With ReadWriteCreate the database file is made (or kept) mode 0600 before SQLite opens it, and
  // a link in its place is refused.
  static std::expected<Connection, std::string> open(const std::filesystem::path& file, Mode mode);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs a batch of statements separated by semicolons; rows are ignored.
  SqlResult exec(std::string_view sql);
  std::expected<Statement, std::string> prepare(std::string_view sql);
  // A statement from the cache, reset and unbound when the borrower drops it. A statement already
  // borrowed (a nested use of the same text) is prepared afresh instead.
  std::expected<Statement, std::string> cached(std::string_view sql);
  // The first column of the first row as an integer (0 when there is no row).
  std::expected<std::int64_t, std::string> query_int64(std::string_view sql);

  std::string error_message() const;
  sqlite3* handle() const { return db_; }

 private:
  struct CachedStatement {
    sqlite3_stmt* handle = nullptr;
    bool in_use = false;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  void close() noexcept;

  sqlite3* db_ = nullptr;
  // Node-based: the in-use flags keep their addresses while statements borrow them.
  std::unordered_map<std::string, CachedStatement> cache_;
};

}  // namespace velmora::storage
