/*
 * Decides what part of a snapshot may reach the account database and writes it so that the rows
 * and the privacy configuration in memory change together or stay as they were. `store_snapshot`
 * is the entry: if note groups need settling, it opens an outer savepoint and has
 * `settle_groups_and_write` adjust the configuration first; otherwise it calls `write_snapshot`
 * directly. `write_snapshot` refuses stale snapshots, edits a copy where protected notes are
 * concerned, and writes records, remarks and configuration in its own savepoint. The steps share
 * `store.privacy.lock_config_json`, which each reads anew, so it must be set before the step that
 * depends on it.
 */
#include "storage/save/snapshot_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backup/database_backups.hpp"
#include "lib/json_reader.hpp"
#include "privacy/privacy_config.hpp"
#include "privacy/private_envelope.hpp"
#include "storage/save/note_library_groups.hpp"
#include "storage/save/record_tables.hpp"
#include "storage/save/remark_inheritance.hpp"
#include "storage/save/stored_records.hpp"
#include "storage/save/update_order.hpp"

namespace velmora::storage::save {
namespace {

namespace snap = snapshot;
using privacy::kPrivateEnvelopePrefix;
using privacy::PrivacyHooks;
using privacy::PrivacyLockConfig;

// Two names, because the write savepoint is nested in the group one when groups are settled, and a
// rollback by name must undo only its own level.
constexpr std::string_view kGroupSavepoint = "library_privacy_save";
constexpr std::string_view kWriteSavepoint = "snapshot_save";

std::unexpected<StorageError> database_error(std::string text) {
  return std::unexpected(StorageError::database(std::move(text)));
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

// The name becomes part of the SQL text, since SQLite cannot bind identifiers; pass only the
// constants above.
SqlResult begin_savepoint(Connection& connection, std::string_view name) {
  return connection.exec("SAVEPOINT " + std::string(name));
}
SqlResult release_savepoint(Connection& connection, std::string_view name) {
  return connection.exec("RELEASE " + std::string(name));
}
void roll_back_savepoint(Connection& connection, std::string_view name) {
  // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so the RELEASE has to
  // follow, or the transaction would stay open.
  const std::string n(name);
  (void)connection.exec("ROLLBACK TO " + n + "; RELEASE " + n);
}

StorageResult<PrivacyLockConfig> current_config(const AccountStore& store) {
  auto config = privacy::parse_privacy_lock_config(store.privacy.lock_config_json);
  // An unreadable configuration fails the save. Taking it for an empty one would make protected
  // notes look like plain ones.
  if (!config) return std::unexpected(StorageError::json(std::move(config.error())));
  return std::move(*config);
}

// The stored settings object, or nullopt when there is no settings row.
StorageResult<std::optional<snap::Json>> stored_settings(Connection& connection) {
  auto statement = connection.cached("SELECT json FROM app_settings WHERE id=1");
  if (!statement) return database_error(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return database_error(std::move(row.error()));
  if (!*row) return std::optional<snap::Json>();
  auto settings = lib::read_json(statement->column_text(0));
  if (!settings) return std::unexpected(StorageError::json(std::move(settings.error())));
  return std::optional<snap::Json>(std::move(*settings));
}

// A snapshot taken before the last backup restore carries the old generation (or none).
bool is_stale(const std::optional<snap::Json>& stored, const snap::Json& incoming_settings) {
  // Without a stored generation there is nothing to compare with, and every snapshot passes.
  if (!stored || !stored->is_object()) return false;
  const auto generation = stored->find("migrationGeneration");
  if (generation == stored->end() || !generation->is_string()) return false;
  if (!incoming_settings.is_object()) return true;
  const auto incoming = incoming_settings.find("migrationGeneration");
  // Any difference counts, as generations have no order here: if `g2` is stored, a snapshot with
  // `g1` is refused, and so is one that names none.
  return incoming == incoming_settings.end() || *incoming != *generation;
}

// Decides whether `write_snapshot` pays for a copy of the snapshot. Envelope text asks for the
// pass even when the configuration protects nothing, because `protect_notes` is where such text on
// an unprotected note is refused.
bool protection_pass_needed(const PrivacyLockConfig& config, const snap::AppSnapshot& working) {
  if (!config.protected_notes.empty() || config.all_notes || config.has_legacy_notes) return true;
  for (const auto& c : working.categories) {
    if (c.privacy_locked || c.privacy_protected || starts_with(c.content, kPrivateEnvelopePrefix)) return true;
  }
  return false;
}

// The fields a note keeps from its stored row while it cannot be edited.
void keep_stored_content(snap::CategoryRecord& c, const snap::CategoryRecord& stored) {
  // Fields not listed here keep the snapshot's values, so they are saved even for a note whose
  // text is locked.
  c.content = stored.content;
  c.title = stored.title;
  c.title_references = stored.title_references;
  c.updated_at = stored.updated_at;
  c.tag_ids = stored.tag_ids;
}

// Works in three stages: locked notes absent from the snapshot are added back, the content of each
// note is then kept, sealed or refused, and last the stored plain notes replace their incoming
// versions. An error leaves `working` half edited, so the caller must not write it.
StorageResult<void> protect_notes(AccountStore& store, snap::AppSnapshot& working, const PrivacyLockConfig& config,
                                  const std::set<std::string>& newly_group_protected, const PrivacyHooks& hooks) {
  auto stored_categories = read_stored_categories(store.connection);
  if (!stored_categories) return std::unexpected(std::move(stored_categories.error()));
  auto stored_notes = read_stored_plain_notes(store.connection);
  if (!stored_notes) return std::unexpected(std::move(stored_notes.error()));

  // The pointers lead into `stored_categories`, which must stay unchanged until the loop below is
  // done.
  std::unordered_map<std::string, const snap::CategoryRecord*> stored_by_id;
  for (const auto& s : *stored_categories) stored_by_id.emplace(s.id, &s);

  // A locked note the web UI left out stays in the database.
  std::unordered_set<std::string> incoming_ids;
  for (const auto& c : working.categories) incoming_ids.insert(c.id);
  for (const auto& s : *stored_categories) {
    // An unlocked note is not added back, so leaving it out of the snapshot deletes it like any
    // other record.
    if (!config.protected_notes.contains(s.id) || hooks.note_unlocked(s.id)) continue;
    if (!incoming_ids.contains(s.id)) working.categories.push_back(s);
  }

  for (auto& c : working.categories) {
    const auto found = stored_by_id.find(c.id);
    const snap::CategoryRecord* stored = found == stored_by_id.end() ? nullptr : found->second;
    const bool in_protected = config.protected_notes.contains(c.id);
    // The snapshot calls the note locked, or protected although the configuration does not list
    // it. Its text is then no edit to be stored, and the stored row wins. Without a stored row the
    // checks below decide.
    if (c.privacy_locked || (c.privacy_protected && !in_protected)) {
      if (stored) {
        keep_stored_content(c, *stored);
        continue;
      }
    }
    // With `all_notes` set, records of kind 0 are treated as protected before they are on the
    // list; `next_config` adds them afterwards.
    if (in_protected || (config.all_notes && c.kind == 0)) {
      if (!stored) {
        // A new note has no stored text to fall back on, so what the snapshot brings is sealed and
        // kept.
        auto sealed = hooks.seal_private_text(c.content, c.id);
        if (!sealed) return std::unexpected(StorageError::invalid_import(std::move(sealed.error())));
        c.content = std::move(*sealed);
        continue;
      }
      // Two ways to be accepted: the note came under protection through its group in this very
      // save, or it brings a valid edit token and is not dated before the stored row. A valid
      // token with an older `updated_at` still leaves the stored text in place, and a locked note
      // is refused both ways.
      const bool accepted =
          (newly_group_protected.contains(c.id) && !c.privacy_locked) ||
          (c.privacy_edit_token && hooks.edit_token_valid(c.id, *c.privacy_edit_token) &&
           updated_not_earlier(c.updated_at, stored->updated_at) && !c.privacy_locked);
      if (!accepted) {
        keep_stored_content(c, *stored);
      } else if (c.content != stored->content || !starts_with(c.content, kPrivateEnvelopePrefix)) {
        // Reached when the text changed or is not an envelope yet. An envelope identical to the
        // stored one skips this and is not sealed a second time.
        auto sealed = hooks.seal_private_text(c.content, c.id);
        if (!sealed) return std::unexpected(StorageError::invalid_import(std::move(sealed.error())));
        c.content = std::move(*sealed);
      }
      continue;
    }
    // Protected notes have left the loop by now. Envelope text on any other note would be stored
    // as if it were its plain text, so the whole save is refused.
    if (starts_with(c.content, kPrivateEnvelopePrefix)) {
      return std::unexpected(StorageError::invalid_import(kUnprotectedEnvelopeText));
    }
  }

  // Stored plain notes are never replaced from a snapshot.
  std::unordered_map<std::string, const snap::NoteRecord*> stored_plain;
  for (const auto& n : *stored_notes) stored_plain.emplace(n.id, &n);
  for (auto& n : working.notes) {
    if (const auto found = stored_plain.find(n.id); found != stored_plain.end()) n = *found->second;
  }
  return {};
}

// Derives the configuration to store from the current one and the records about to be written.
// Additions come first, then notes that are gone are pruned, and timeline marks go last because
// they depend on the pruned list. With protected {a, b}, timeline {b} and only `a` left in
// `working`, the result is protected {a} and no timeline note.
PrivacyLockConfig next_config(const PrivacyLockConfig& current, const snap::AppSnapshot& working,
                              const std::vector<std::string>& timeline_candidates) {
  PrivacyLockConfig next = current;
  if (next.all_notes) {
    for (const auto& c : working.categories) {
      if (c.kind == 0) next.protected_notes.insert(c.id);
    }
  }
  for (const auto& id : timeline_candidates) {
    // A timeline note is listed only while it is protected; other candidates are dropped.
    if (next.protected_notes.contains(id)) next.timeline_notes.insert(id);
  }
  std::unordered_set<std::string> category_ids;
  for (const auto& c : working.categories) category_ids.insert(c.id);
  std::erase_if(next.protected_notes, [&](const std::string& id) { return !category_ids.contains(id); });
  std::erase_if(next.timeline_notes, [&](const std::string& id) { return !next.protected_notes.contains(id); });
  return next;
}

// A snapshot without to-dos replaces stored records only when it names a stored category (a
// deliberate emptying keeps a known list or note): a web UI that failed to load shows fresh
// default lists with new ids. Guarded are the records that make a load return the account's data
// rather than the first-run data (to-dos and categories), so saving the first-run data of a new
// account is never refused. The snapshot's own categories count, not the working copy's, to which
// the protection pass adds back locked notes the web UI did not send.
StorageResult<void> guard_empty_overwrite(Connection& connection, const snap::AppSnapshot& snapshot) {
  if (!snapshot.todos.empty()) return {};
  auto stored = connection.query_int64("SELECT EXISTS(SELECT 1 FROM todos) OR EXISTS(SELECT 1 FROM categories)");
  if (!stored) return database_error(std::move(stored.error()));
  // Nothing is stored that this save could wipe out.
  if (*stored == 0) return {};
  std::unordered_set<std::string> incoming;
  for (const auto& c : snapshot.categories) incoming.insert(c.id);
  auto statement = connection.prepare("SELECT id FROM categories");
  if (!statement) return database_error(std::move(statement.error()));
  for (;;) {
    auto row = statement->step();
    if (!row) return database_error(std::move(row.error()));
    if (!*row) break;
    // One known id is enough. With L1 and N1 stored, a snapshot carrying only L1 passes; one
    // carrying only X1 and X2 runs to the end of the rows and is refused.
    if (incoming.contains(statement->column_text(0))) return {};
  }
  return std::unexpected(StorageError{StorageErrorKind::EmptyOverwriteRefused, {}});
}

StorageResult<void> store_config(Connection& connection, const PrivacyLockConfig& config) {
  const std::string text = privacy::serialize_privacy_lock_config(config);
  // Runs inside the write savepoint, so the configuration row and the records it describes are
  // kept or undone together.
  auto statement = connection.cached(
      "INSERT INTO app_meta(key,value) VALUES('privacy-lock-v1',?1) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  if (!statement) return database_error(std::move(statement.error()));
  if (auto bound = statement->bind_text(1, text); !bound) return database_error(std::move(bound.error()));
  if (auto done = statement->run(); !done) return database_error(std::move(done.error()));
  return {};
}

// While a save runs, the connection's page cache holds the whole database. The save reads every
// record table and then rewrites the rows that changed; with the usual small cache those pages
// are read a second time and dirty pages are spilled into the log before the commit. The usual
// size comes back afterwards (the extra pages are freed).
class WholeDatabaseCache {
 public:
  // If one of the queries fails, the cache stays as it is and the save goes on: the size affects
  // speed, not the result.
  explicit WholeDatabaseCache(Connection& connection) : connection_(connection) {
    auto current = connection.query_int64("PRAGMA cache_size");
    auto pages = connection.query_int64("PRAGMA page_count");
    auto page_size = connection.query_int64("PRAGMA page_size");
    if (!current || !pages || !page_size) return;
    // A negative size counts KiB, a positive one pages.
    const std::int64_t current_kib = *current < 0 ? -*current : *current * *page_size / 1024;
    // For 5000 pages of 4096 bytes this is 20000 + 4096 = 24096 KiB, which replaces a usual
    // setting of -2000, that is 2000 KiB. For 100000 such pages the sum is 404096 KiB, and the cap
    // makes it 262144.
    const std::int64_t wanted_kib = std::min<std::int64_t>(*pages * *page_size / 1024 + kHeadroomKib, kMaxKib);
    if (wanted_kib <= current_kib) return;
    // Remembered only if the change took effect, and with its original sign, so the destructor
    // restores the same unit, pages or KiB.
    if (connection.exec("PRAGMA cache_size=-" + std::to_string(wanted_kib))) previous_ = *current;
  }
  ~WholeDatabaseCache() {
    if (previous_) (void)connection_.exec("PRAGMA cache_size=" + std::to_string(*previous_));
  }
  // A copy would run the destructor twice and restore the setting while the save is still under
  // way.
  WholeDatabaseCache(const WholeDatabaseCache&) = delete;
  WholeDatabaseCache& operator=(const WholeDatabaseCache&) = delete;

 private:
  static constexpr std::int64_t kHeadroomKib = 4096;
  static constexpr std::int64_t kMaxKib = 256 * 1024;
  Connection& connection_;
  std::optional<std::int64_t> previous_;
};

// While a save runs, its commit does not also copy the log into the database file (which SQLite
// does on the commit that finds the log past its threshold; after a large save that is most of
// the commit's time). The setting comes back afterwards; `checkpoint_after_save` does the copy.
class NoCheckpointOnCommit {
 public:
  explicit NoCheckpointOnCommit(Connection& connection) : connection_(connection) {
    auto current = connection.query_int64("PRAGMA wal_autocheckpoint");
    // A threshold of zero or less means that automatic checkpoints are already off; then nothing
    // is changed and nothing is restored.
    if (current && *current > 0 && connection.exec("PRAGMA wal_autocheckpoint=0")) previous_ = *current;
  }
  ~NoCheckpointOnCommit() {
    if (previous_) (void)connection_.exec("PRAGMA wal_autocheckpoint=" + std::to_string(*previous_));
  }
  NoCheckpointOnCommit(const NoCheckpointOnCommit&) = delete;
  NoCheckpointOnCommit& operator=(const NoCheckpointOnCommit&) = delete;

 private:
  Connection& connection_;
  std::optional<std::int64_t> previous_;
};

// The writes of one save, inside the savepoint the caller opened.
StorageResult<void> write_inside_savepoint(AccountStore& store, const snap::AppSnapshot& snapshot,
                                           const snap::AppSnapshot& working, const PrivacyLockConfig& next,
                                           bool config_stored, RecordsReport& records,
                                           InheritanceReport& inheritance) {
  // Has to come first: `replace_all_records` deletes the very rows this check looks for.
  if (auto guarded = guard_empty_overwrite(store.connection, snapshot); !guarded) return guarded;
  if (auto written = replace_all_records(store.connection, working, &records); !written) return written;
  if (auto inherited = inherit_remarks(store.connection, working.todos, inheritance); !inherited) return inherited;
  // An account that never configured the privacy lock gets no configuration row from a save.
  if (config_stored || !(next == PrivacyLockConfig{})) {
    if (auto done = store_config(store.connection, next); !done) return done;
  }
  return {};
}

// Whether note-group privacy needs work on this save.
StorageResult<bool> group_work_needed(const PrivacyLockConfig& config, const snap::AppSnapshot& snapshot) {
  // The usual case, settled without parsing the note library.
  if (config.protected_groups.empty() && config.inherited_groups.empty()) return false;
  auto library = parse_note_library_groups(snapshot);
  if (!library) return std::unexpected(StorageError::invalid_import(std::move(library.error())));
  // Three findings call for work, and the first one met answers: a protected group is gone from
  // the library, a note is no longer in the group it got its protection from, or an unprotected
  // note now sits in a protected group. `settle_groups_and_write` deals with the same three.
  for (const auto& group : config.protected_groups) {
    if (!library->groups.contains(group)) return true;
  }
  for (const auto& [note, group] : config.inherited_groups) {
    const auto found = library->note_groups.find(note);
    if (found == library->note_groups.end() || found->second != group) return true;
  }
  for (const auto& c : snapshot.categories) {
    if (c.kind != 0 || config.protected_notes.contains(c.id)) continue;
    const auto found = library->note_groups.find(c.id);
    if (found != library->note_groups.end() && config.protected_groups.contains(found->second)) return true;
  }
  return false;
}

// Brings the configuration in line with the library and then runs the ordinary write on it. It
// changes the store's configuration before the write is certain to succeed, so it must run where
// the caller can undo both that and the rows.
StorageResult<void> settle_groups_and_write(AccountStore& store, const snap::AppSnapshot& snapshot,
                                            PrivacyLockConfig config, const PrivacyHooks& hooks,
                                            SaveReport* report) {
  auto library = parse_note_library_groups(snapshot);
  if (!library) return std::unexpected(StorageError::invalid_import(std::move(library.error())));
  // Removes only the link to the group. The note's id stays in `protected_notes`, so leaving a
  // group does not end its protection here.
  std::erase_if(config.inherited_groups, [&](const auto& entry) {
    const auto found = library->note_groups.find(entry.first);
    return found == library->note_groups.end() || found->second != entry.second ||
           !library->groups.contains(entry.second);
  });
  std::erase_if(config.protected_groups, [&](const std::string& group) { return !library->groups.contains(group); });

  std::set<std::string> newly_protected;
  for (const auto& c : snapshot.categories) {
    if (c.kind != 0 || config.protected_notes.contains(c.id)) continue;
    const auto found = library->note_groups.find(c.id);
    if (found == library->note_groups.end() || !config.protected_groups.contains(found->second)) continue;
    auto exists = store.connection.cached("SELECT EXISTS(SELECT 1 FROM categories WHERE id=?1)");
    if (!exists) return std::unexpected(StorageError::invalid_import(std::move(exists.error())));
    (void)exists->bind_text(1, c.id);
    auto row = exists->step();
    if (!row) return std::unexpected(StorageError::invalid_import(std::move(row.error())));
    const bool stored = *row && exists->column_int64(0) != 0;
    // Only a note that already has a row goes through the hook. A new one is sealed by
    // `protect_notes` when the write reaches it, as it is on the protected list from here on.
    if (stored) {
      if (auto done = hooks.apply_note_protection(c.id); !done) {
        return std::unexpected(StorageError::invalid_import(std::move(done.error())));
      }
    }
    config.protected_notes.insert(c.id);
    config.inherited_groups[c.id] = found->second;
    // Tells `protect_notes` to accept the snapshot's text for this note without an edit token.
    newly_protected.insert(c.id);
  }
  (void)privacy::next_privacy_epoch();

  // The group changes are the configuration the write starts from.
  store.privacy.lock_config_json = privacy::serialize_privacy_lock_config(config);
  // `write_snapshot` takes its configuration from the store, not from a parameter, so the
  // assignment above must come before this call.
  return write_snapshot(store, snapshot, newly_protected, hooks, report);
}

}  // namespace

StorageResult<void> write_snapshot(AccountStore& store, const snap::AppSnapshot& snapshot,
                                   const std::set<std::string>& newly_group_protected, const PrivacyHooks& hooks,
                                   SaveReport* report) {
  Connection& connection = store.connection;
  auto settings = stored_settings(connection);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Checked before anything is edited or written, so a snapshot from before a restore cannot touch
  // the restored data.
  if (is_stale(*settings, snapshot.settings)) return std::unexpected(StorageError::invalid_import(kStaleSnapshotText));

  // Collected from the caller's snapshot ahead of the protection pass, because sealing replaces
  // the text and with it the prefix looked for here.
  std::vector<std::string> timeline_candidates;
  for (const auto& c : snapshot.categories) {
    if (c.kind == 0 && starts_with(c.content, kTimelinePrefix)) timeline_candidates.push_back(c.id);
  }

  auto config = current_config(store);
  if (!config) return std::unexpected(std::move(config.error()));

  // Only a save that touches protected notes needs a copy to edit; the others write the caller's.
  std::optional<snap::AppSnapshot> edited;
  if (protection_pass_needed(*config, snapshot)) {
    edited.emplace(snapshot);
    if (auto done = protect_notes(store, *edited, *config, newly_group_protected, hooks); !done) return done;
  }
  const snap::AppSnapshot& working = edited ? *edited : snapshot;
  // Uses the working copy, which contains the locked notes that were added back. Judged by the
  // snapshot alone, they would count as gone and drop off the protected list.
  const PrivacyLockConfig next = next_config(*config, working, timeline_candidates);

  // Declared before the savepoint opens, so the usual size returns on every way out, after the
  // savepoint is released or rolled back.
  const WholeDatabaseCache cache(connection);
  if (auto begun = begin_savepoint(connection, kWriteSavepoint); !begun) return database_error(std::move(begun.error()));
  RecordsReport records;
  InheritanceReport inheritance;
  if (auto written = write_inside_savepoint(store, snapshot, working, next, store.privacy.lock_config_json.has_value(),
                                            records, inheritance);
      !written) {
    roll_back_savepoint(connection, kWriteSavepoint);
    return written;
  }
  // A failed RELEASE leaves the savepoint open, so it is rolled back like a failed write.
  if (auto released = release_savepoint(connection, kWriteSavepoint); !released) {
    roll_back_savepoint(connection, kWriteSavepoint);
    return database_error(std::move(released.error()));
  }
  // The memory follows only after the release; until then a failure leaves it as it was. The
  // condition is the one under which the row was written, so both agree.
  if (store.privacy.lock_config_json || !(next == PrivacyLockConfig{})) {
    store.privacy.lock_config_json = privacy::serialize_privacy_lock_config(next);
  }
  // Counts are added to what the report already holds, and a failed save adds none.
  if (report) {
    report->missing_images += inheritance.missing_images;
    report->unknown_tag_links += records.unknown_tag_links;
    report->duplicate_tags += records.duplicate_tags;
  }
  return {};
}

StorageResult<void> store_snapshot(AccountStore& store, const snap::AppSnapshot& snapshot, const PrivacyHooks& hooks,
                                   SaveReport* report) {
  // Declared first and so destroyed last: it covers the commit that comes with releasing the
  // outermost savepoint, whichever branch is taken.
  const NoCheckpointOnCommit no_checkpoint(store.connection);
  auto config = current_config(store);
  if (!config) return std::unexpected(std::move(config.error()));
  auto work = group_work_needed(*config, snapshot);
  if (!work) return std::unexpected(std::move(work.error()));

  if (!*work) {
    // No group savepoint is open in this branch, so the one inside `write_snapshot` is all that
    // has to be undone on failure, and no note counts as newly protected.
    if (auto written = write_snapshot(store, snapshot, {}, hooks, report); !written) return written;
    (void)backup::auto_backup_database(store);
    return {};
  }

  // A savepoint restores rows but not memory, so the configuration is kept here to be put back by
  // hand.
  const auto saved_config = store.privacy.lock_config_json;
  if (auto begun = begin_savepoint(store.connection, kGroupSavepoint); !begun) {
    return database_error(std::move(begun.error()));
  }
  // Filled separately because the write can succeed and the outer release still fail; the caller's
  // report must not count a save that was undone.
  SaveReport inner;
  auto written = settle_groups_and_write(store, snapshot, std::move(*config), hooks, &inner);
  if (written) {
    // The inner savepoint has only merged into this one, so until this release the rows can still
    // be taken back.
    if (auto released = release_savepoint(store.connection, kGroupSavepoint); !released) {
      written = database_error(std::move(released.error()));
    }
  }
  if (!written) {
    // Rows and configuration are put back together; restoring only one would leave the list of
    // protected notes at odds with the stored notes.
    roll_back_savepoint(store.connection, kGroupSavepoint);
    store.privacy.lock_config_json = saved_config;
    return written;
  }
  if (report) {
    report->missing_images += inner.missing_images;
    report->unknown_tag_links += inner.unknown_tag_links;
    report->duplicate_tags += inner.duplicate_tags;
  }
  (void)backup::auto_backup_database(store);
  return {};
}

// Call it once `store_snapshot` has returned. Whatever a passive checkpoint cannot copy stays in
// the log for a later one, so its result can be ignored.
void checkpoint_after_save(AccountStore& store) {
  // What the commit would have done: a passive copy, which never waits for readers.
  (void)store.connection.exec("PRAGMA wal_checkpoint(PASSIVE)");
}

}  // namespace velmora::storage::save
