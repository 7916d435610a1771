/*
 * Wraps SQLite's connection and statement handles in movable owners that report failures as text.
 * A connection hands out statements of two kinds: ones that are finalized when dropped, and ones
 * borrowed from its cache, which are reset and given back. Callers bind, step and then read
 * columns while a row is current. Borrowed statements must be gone before their connection closes,
 * because closing finalizes the cached handles they use.
 */
#include "storage/database/connection.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velmora::storage {
namespace {

// The connection's own message says more than the generic text for the code, which serves when
// there is no connection to ask.
std::string message_of(sqlite3* db, int rc) {
  if (db != nullptr) {
    const char* text = sqlite3_errmsg(db);
    if (text != nullptr) return text;
  }
  return sqlite3_errstr(rc);
}

// SQLite creates a database file 0644 less the umask and gives its "-wal", "-shm" and journal files
// the database file's mode: a file made 0600 beforehand keeps all of them private whatever the
// umask; an existing file is tightened where the system lets it be. The in-memory and temporary
// databases have no file.
SqlResult make_private_database_file(const std::filesystem::path& file) {
  if (file.empty() || file == ":memory:") return {};
  // O_CREAT without O_EXCL opens an existing file as it is, and the mode counts only for a new
  // one. O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(file.string() + ": " + std::strerror(errno));
  struct stat st{};
  // Needed for files that existed with another mode. A failed fchmod is ignored, so a file owned
  // by another user can still be opened.
  if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0600) (void)::fchmod(fd, 0600);
  ::close(fd);
  return {};
}

SqlResult bind_result(sqlite3_stmt* stmt, int rc) {
  if (rc == SQLITE_OK) return {};
  return std::unexpected(message_of(sqlite3_db_handle(stmt), rc));
}

}  // namespace

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), borrowed_(std::exchange(other.borrowed_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is given back or finalized first; otherwise its cache entry would
    // stay in use or its handle would leak.
    release();
    handle_ = std::exchange(other.handle_, nullptr);
    borrowed_ = std::exchange(other.borrowed_, nullptr);
  }
  return *this;
}

Statement::~Statement() { release(); }

// A set `borrowed_` points to the cache entry's in-use flag: the handle is reset, its bindings are
// cleared so that no value reaches the next user, and the flag is lowered. Without it the handle
// is owned and finalized. Nulling both members makes a second call do nothing.
void Statement::release() noexcept {
  if (handle_ == nullptr) return;
  if (borrowed_ != nullptr) {
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
    *borrowed_ = false;
  } else {
    sqlite3_finalize(handle_);
  }
  handle_ = nullptr;
  borrowed_ = nullptr;
}

SqlResult Statement::bind_text(int index, std::string_view text) {
  // SQLite binds NULL for a null pointer, and an empty view may have one: the empty text must stay
  // text, or a NOT NULL column refuses it.
  const char* data = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text need not
  // outlive it.
  return bind_result(handle_, sqlite3_bind_text64(handle_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

SqlResult Statement::bind_int64(int index, std::int64_t value) {
  return bind_result(handle_, sqlite3_bind_int64(handle_, index, value));
}

SqlResult Statement::bind_double(int index, double value) {
  return bind_result(handle_, sqlite3_bind_double(handle_, index, value));
}

SqlResult Statement::bind_null(int index) { return bind_result(handle_, sqlite3_bind_null(handle_, index)); }

SqlResult Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  return bind_result(handle_, sqlite3_bind_blob64(handle_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

// True means a row is ready to read, false that the statement has finished; any other result code,
// a busy database included, is an error.
std::expected<bool, std::string> Statement::step() {
  const int rc = sqlite3_step(handle_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(message_of(sqlite3_db_handle(handle_), rc));
}

// Steps to the end and discards any rows, so a statement that returns some still runs completely.
SqlResult Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return {};
  }
}

bool Statement::column_is_null(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(handle_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(handle_, column); }

std::string Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(handle_, column);
  if (text == nullptr) return {};
  // The length is asked for after the text, since fetching the text may convert the value and
  // change its size. Using it keeps embedded zero bytes. NULL and empty text both come back empty;
  // `column_is_null` tells them apart.
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

// ---- Connection ----

std::expected<Connection, std::string> Connection::open(const std::filesystem::path& file, Mode mode) {
  // NOMUTEX drops SQLite's own lock on the connection, so callers must keep it to one thread at a
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::ReadWriteCreate) {
    // Must come before the open, or SQLite would create the file itself with its wider default
    // mode. In the other mode nothing is created, and a missing file fails to open.
    if (auto made = make_private_database_file(file); !made) return std::unexpected(std::move(made.error()));
    flags |= SQLITE_OPEN_CREATE;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when the open fails. The message is read from it before
    // the close, which is still needed to free it.
    std::string message = message_of(db, rc);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(message));
  }
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {
  // A moved-from container may still hold entries; clearing it ensures the old connection cannot
  // finalize handles that now belong to this one.
  other.cache_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
    other.cache_.clear();
  }
  return *this;
}

Connection::~Connection() { close(); }

// Cached statements are finalized before the connection that made them. With close_v2, a statement
// from `prepare` that is still alive only delays the real close until it is finalized.
void Connection::close() noexcept {
  for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.handle);
  cache_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqlResult Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc == SQLITE_OK) return {};
  // SQLite allocates this text, so it is copied before being freed; freeing null is harmless.
  std::string message = error != nullptr ? std::string(error) : message_of(db_, rc);
  sqlite3_free(error);
  return std::unexpected(std::move(message));
}

std::expected<Statement, std::string> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return std::unexpected(message_of(db_, rc));
  }
  // Text holding only spaces or comments compiles without an error but yields no statement.
  if (stmt == nullptr) return std::unexpected(std::string("empty statement"));
  return Statement(stmt, nullptr);
}

// Compiles each SQL text once and lends the handle out again on later calls, keyed by the exact
// text: a difference in spacing makes another entry. A failed compilation is not stored.
std::expected<Statement, std::string> Connection::cached(std::string_view sql) {
  auto found = cache_.find(std::string(sql));
  if (found == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK || stmt == nullptr) {
      sqlite3_finalize(stmt);
      return std::unexpected(rc != SQLITE_OK ? message_of(db_, rc) : std::string("empty statement"));
    }
    found = cache_.emplace(std::string(sql), CachedStatement{stmt, false}).first;
  }
  // One handle can serve one user at a time. When the same SQL is asked for while its statement is
  // still out, as in nested loops, the second caller gets a separate one that is finalized when
  // dropped.
  if (found->second.in_use) return prepare(sql);
  found->second.in_use = true;
  return Statement(found->second.handle, &found->second.in_use);
}

// Reads the first column of the first row. No row gives 0, and so does NULL, so a caller cannot
// tell these from a stored 0.
std::expected<std::int64_t, std::string> Connection::query_int64(std::string_view sql) {
  auto stmt = prepare(sql);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  auto row = stmt->step();
  if (!row) return std::unexpected(std::move(row.error()));
  return *row ? stmt->column_int64(0) : 0;
}

std::string Connection::error_message() const { return db_ != nullptr ? sqlite3_errmsg(db_) : "no connection"; }

}  // namespace velmora::storage
