/*
 * Carries out one save while holding the account slot's write guard: the snapshot is stored,
 * omissions are logged as counts, the startup settings are remembered and the privacy status is
 * announced. All of that follow-up work happens only after `store_snapshot` has succeeded.
 */
#include "storage/save/save_snapshot_command.hpp"

#include "diagnostics/log.hpp"
#include "commands/runtime.hpp"
#include "platform/shell.hpp"
#include "privacy/privacy_config.hpp"
#include "privacy/privacy_hooks.hpp"
#include "privacy/privacy_status.hpp"
#include "startup_preferences/device_copy.hpp"
#include "storage/database/store_access.hpp"
#include "storage/save/snapshot_writer.hpp"

namespace velmora::storage::save {

commands::VoidResult save_snapshot(snapshot::AppSnapshot snapshot, const SaveContext& context, commands::AppHandle app) {
  auto guard = lock_store_for_write(*context.account);
  if (!guard) return std::unexpected(std::move(guard.error()));
  // The slot can be locked for writing and still hold no open store.
  if (!(*guard)->store) return std::unexpected(std::string(kAccountDataLockedText));
  AccountStore& store = *(*guard)->store;

  SaveReport report;
  if (auto stored = store_snapshot(store, snapshot, privacy::no_privacy_lock(), &report); !stored) {
    diagnostics::write_log_line(context.data_home(), kSaveFailedEvent, {{"errorKind", "storage"}});
    return std::unexpected(storage_error_message(stored.error()));
  }
  if (report.missing_images > 0) {
    diagnostics::write_log_line(context.data_home(), kRemarkImageMissingEvent,
                                {{"count", report.missing_images}});
  }
  if (report.unknown_tag_links > 0) {
    diagnostics::write_log_line(context.data_home(), kUnknownTagLinksEvent,
                                {{"count", report.unknown_tag_links}});
  }
  if (report.duplicate_tags > 0) {
    diagnostics::write_log_line(context.data_home(), kDuplicateTagsEvent, {{"count", report.duplicate_tags}});
  }

  startup_preferences::remember_startup_settings(context.app_data_folder, snapshot.settings);

  // Reads the configuration as the save has just left it. If it does not parse, only the event is
  // skipped.
  if (auto config = privacy::parse_privacy_lock_config(store.privacy.lock_config_json);
      config && (!config->protected_notes.empty() || !config->protected_groups.empty()) && app.shell) {
    app.shell->emit_all(kPrivacyChangedEvent, privacy::privacy_status_of(*config));
  }
  // The log is copied into the database file after the reply, under the lock again.
  if (app.runtime == nullptr) {
    // The guard is still held here, so `store` is used directly.
    checkpoint_after_save(store);
  } else {
    app.runtime->spawn_blocking([account = context.account] {
      // The task keeps the account handle, not `store`, which may be gone when it runs; hence the
      // new lock and the second check.
      if (auto later = lock_store(*account); later && (*later)->store) checkpoint_after_save(*(*later)->store);
    });
  }
  return {};
}

}  // namespace velmora::storage::save
