/*
 * Turns the list of files a restore touches into sealed text on disk and back, and carries out the
 * undo that the list describes. Saving goes from structure to JSON to sealed text to a new file;
 * loading runs those stages backwards and stops at the first failure, so the caller gets a
 * complete journal or an error text. The rollback then works from the loaded changes, while the
 * database has its own page-by-page copy through SQLite. No state is kept here between calls.
 */
#include "backup/migration_journal.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "lib/atomic_file.hpp"
#include "lib/json_reader.hpp"
#include "lib/private_folder.hpp"
#include "lib/uuid.hpp"
#include "privacy/privacy_messages.hpp"
#include "privacy/private_envelope.hpp"
#include "storage/database/file_copy.hpp"

namespace velmora::backup {
namespace {

using storage::Connection;
using storage::copy_file_through_sibling;

using nlohmann::json;

std::string system_text(int error) { return std::strerror(error); }

// An absent path is written as an explicit null, because the parser treats a missing key as an
// error.
nlohmann::ordered_json optional_path(const std::optional<std::filesystem::path>& path) {
  return path ? nlohmann::ordered_json(path->string()) : nlohmann::ordered_json(nullptr);
}

std::expected<std::string, std::string> required_text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::unexpected(std::string("missing field `") + key + "`");
  if (!found->is_string()) return std::unexpected(std::string("invalid type for field `") + key + "`");
  return found->get<std::string>();
}

// Separates three cases: a missing key is an error, null is a success holding an empty optional,
// and a string is a path. For a null `before`, the outer expected therefore tests true and only
// the inner optional tests false.
std::expected<std::optional<std::filesystem::path>, std::string> nullable_path(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::unexpected(std::string("missing field `") + key + "`");
  if (found->is_null()) return std::optional<std::filesystem::path>();
  if (!found->is_string()) return std::unexpected(std::string("invalid type for field `") + key + "`");
  return std::optional<std::filesystem::path>(found->get<std::string>());
}

}  // namespace

std::expected<std::string, std::string> serialize_journal(const Journal& journal) {
  // Keys in their documented order: checkpoint, changes; target, before, after.
  nlohmann::ordered_json changes = nlohmann::ordered_json::array();
  // Array order carries meaning: the rollback walks the parsed list from its end.
  for (const FileChange& change : journal.changes) {
    nlohmann::ordered_json entry;
    entry["target"] = change.target.string();
    entry["before"] = optional_path(change.before);
    entry["after"] = optional_path(change.after);
    changes.push_back(std::move(entry));
  }
  nlohmann::ordered_json document;
  document["checkpoint"] = journal.checkpoint.string();
  document["changes"] = std::move(changes);
  // Building the document does not check the encoding of strings; dump() does and throws, so it is
  // the call that needs the guard.
  try {
    return document.dump();
  } catch (const nlohmann::json::exception& error) {  // a path that is not UTF-8
    return std::unexpected(std::string(error.what()));
  }
}

std::expected<Journal, std::string> parse_journal(std::string_view text) {
  const auto read = lib::read_json(text);
  if (!read) return std::unexpected(std::string("journal is not valid JSON"));
  const json& document = *read;
  if (!document.is_object()) return std::unexpected(std::string("journal is not a JSON object"));
  Journal journal;
  auto checkpoint = required_text(document, "checkpoint");
  if (!checkpoint) return std::unexpected(std::move(checkpoint.error()));
  journal.checkpoint = *checkpoint;
  const auto changes = document.find("changes");
  if (changes == document.end()) return std::unexpected(std::string("missing field `changes`"));
  if (!changes->is_array()) return std::unexpected(std::string("invalid type for field `changes`"));
  for (const json& entry : *changes) {
    if (!entry.is_object()) return std::unexpected(std::string("invalid type for a file change"));
    auto target = required_text(entry, "target");
    if (!target) return std::unexpected(std::move(target.error()));
    auto before = nullable_path(entry, "before");
    if (!before) return std::unexpected(std::move(before.error()));
    auto after = nullable_path(entry, "after");
    if (!after) return std::unexpected(std::move(after.error()));
    journal.changes.push_back(FileChange{*target, std::move(*before), std::move(*after)});
  }
  return journal;
}

std::expected<void, std::string> save_migration_journal(platform::Keychain& keychain,
                                                        const std::filesystem::path& path, const Journal& journal) {
  auto text = serialize_journal(journal);
  if (!text) return std::unexpected(std::move(text.error()));
  // The associated data must be the same constant that loading passes, or the envelope will not
  // open. Nothing is written to the path until both serializing and sealing have succeeded.
  auto sealed = privacy::seal_private_text(keychain, *text, privacy::kMigrationJournalAad);
  if (!sealed) return std::unexpected(std::move(sealed.error()));
  return lib::write_new_file(path, *sealed);
}

std::expected<Journal, std::string> load_migration_journal(platform::Keychain& keychain,
                                                           const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(system_text(errno != 0 ? errno : ENOENT));
  std::ostringstream content;
  // An empty file inserts no characters and leaves the text empty, which the prefix check below
  // then refuses.
  content << in.rdbuf();
  if (in.bad()) return std::unexpected(system_text(EIO));
  const std::string text = std::move(content).str();
  // The opener passes text without the envelope prefix through unchanged; a journal must be sealed,
  // or anyone able to write the data folder could direct the rollback's file writes.
  if (!std::string_view(text).starts_with(privacy::kPrivateEnvelopePrefix)) {
    return std::unexpected(std::string(privacy::messages::kEnvelopeMalformed));
  }
  auto opened = privacy::open_private_text(keychain, text, privacy::kMigrationJournalAad);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return parse_journal(*opened);
}

std::expected<void, std::string> write_migration_file_atomically(const std::filesystem::path& source,
                                                                 const std::filesystem::path& target) {
  // The parent is needed to create the folder, and the file name to have something to replace. A
  // bare `velmora.db` fails the first test and `folder/` fails the second.
  if (!target.has_parent_path() || !target.has_filename()) return std::unexpected(std::string("文件位置无效"));
  if (auto made = lib::create_private_folders(target.parent_path()); !made) return made;
  // A fresh id for each write keeps the sibling's name from colliding with one left by an
  // interrupted copy.
  auto uuid = lib::new_uuid_v4();
  if (!uuid) return std::unexpected(std::move(uuid.error()));
  return copy_file_through_sibling(source, target, ".migration-write-" + *uuid, true);
}

std::expected<void, std::string> roll_back_file_changes(const std::vector<FileChange>& changes) {
  // Reverse order matters when one target appears twice. If the first change saved A and the
  // second saved B, undoing the second puts B back and undoing the first then ends with A, the
  // original content.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    // Only `before` decides how to undo: with a saved copy the target is rewritten, without one
    // the target did not exist and is removed. `after` is not consulted.
    if (change->before) {
      if (auto done = write_migration_file_atomically(*change->before, change->target); !done) return done;
      continue;
    }
    std::error_code ec;
    std::filesystem::remove(change->target, ec);  // a target that is already gone is fine
    if (ec) return std::unexpected(ec.message());
  }
  return {};
}

std::expected<void, std::string> copy_database_online(Connection& source, Connection& destination) {
  // SQLite takes the destination first and records a failed init on the destination connection,
  // which is why the error text is read from there.
  sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
  if (backup == nullptr) return std::unexpected(destination.error_message());
  int rc = SQLITE_OK;
  for (;;) {
    // A database of 600 pages takes steps of 256, 256 and 88 pages: the first two return SQLITE_OK
    // and pause, the third returns SQLITE_DONE. Busy and locked results are retried after the same
    // pause, and other errors end the loop.
    rc = sqlite3_backup_step(backup, 256);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Finishing releases the backup handle on success and failure alike, and abandons the
  // destination's open transaction if the copy did not complete. The result reported below is that
  // of the last step.
  sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) return {};
  return std::unexpected(std::string(sqlite3_errstr(rc)));
}

}  // namespace velmora::backup
