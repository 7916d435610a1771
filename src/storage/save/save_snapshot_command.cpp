#include "storage/save/save_snapshot_command.hpp"

#include "diagnostics/log.hpp"
#include "commands/runtime.hpp"
#include "platform/shell.hpp"
#include "startup_preferences/device_copy.hpp"
#include "storage/database/store_access.hpp"
#include "storage/save/snapshot_writer.hpp"

namespace velmora::storage::save {
namespace {

std::uint64_t normalised_idle_minutes(const nlohmann::ordered_json& stored) {
  const auto found = stored.find("idleMinutes");
  const std::uint64_t minutes = found != stored.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
  switch (minutes) {
    case 1: case 3: case 5: case 10: case 20: case 30: return minutes;
    default: return 3;
  }
}

}  // namespace

nlohmann::json privacy_status_of(const PrivacyLockConfig& config) {
  const auto& stored = config.stored;
  const auto verifier = stored.find("verifier");
  const auto blocked = stored.find("blockedUntil");
  nlohmann::json inherited = nlohmann::json::object();
  for (const auto& [note, group] : config.inherited_groups) inherited[note] = group;
  return nlohmann::json{
      {"configured", verifier != stored.end() && verifier->is_string() && !verifier->get<std::string>().empty()},
      {"allNotes", config.all_notes},
      {"idleMinutes", normalised_idle_minutes(stored)},
      {"protectedIds", config.protected_notes},
      {"protectedGroupIds", config.protected_groups},
      {"unlockedGroupIds", nlohmann::json::array()},
      {"inheritedGroupByNote", std::move(inherited)},
      {"timelineNoteIds", config.timeline_notes},
      {"unlockedIds", nlohmann::json::array()},
      {"epoch", 0},
      {"blockedUntil", blocked != stored.end() && blocked->is_number_integer() ? blocked->get<std::int64_t>() : 0},
  };
}

commands::VoidResult save_snapshot(snapshot::AppSnapshot snapshot, const SaveContext& context, commands::AppHandle app) {
  auto guard = lock_store_for_write(*context.account);
  if (!guard) return std::unexpected(std::move(guard.error()));
  if (!(*guard)->store) return std::unexpected(std::string(kAccountDataLockedText));
  AccountStore& store = *(*guard)->store;

  SaveReport report;
  if (auto stored = store_snapshot(store, snapshot, no_privacy_lock(), &report); !stored) {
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

  if (auto config = parse_privacy_lock_config(store.privacy.lock_config_json);
      config && (!config->protected_notes.empty() || !config->protected_groups.empty()) && app.shell) {
    app.shell->emit_all(kPrivacyChangedEvent, privacy_status_of(*config));
  }
  // The log is copied into the database file after the reply, under the lock again.
  if (app.runtime == nullptr) {
    checkpoint_after_save(store);
  } else {
    app.runtime->spawn_blocking([account = context.account] {
      if (auto later = lock_store(*account); later && (*later)->store) checkpoint_after_save(*(*later)->store);
    });
  }
  return {};
}

}  // namespace velmora::storage::save
