/*
 * Decides which data space the signed-in account gets and mounts it, or reports that older data
 * must be claimed first. Activation resolves a profile id, then reuses the mounted space, mounts
 * an existing folder or creates a new one; except when a claim is pending, a success ends in the
 * status check. That check reads the mounted slot and then marker files in the data home and in
 * the space's folder. The markers carry the state between runs: who owns or has claimed the legacy
 * data, and whether this space has already taken it in.
 */
#include "account_spaces/activation.hpp"

#include <system_error>

#include "account_spaces/database_repair.hpp"
#include "account_spaces/markers.hpp"
#include "account_spaces/mounting.hpp"
#include "account_spaces/space_files.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;

const char* status_text(ActivationStatus status) {
  switch (status) {
    case ActivationStatus::Ready: return "ready";
    case ActivationStatus::ClaimRequired: return "claim_required";
    case ActivationStatus::QaMigrationRequired: return "qa_migration_required";
  }
  // Reached only by a value outside the enumeration, as the switch handles each enumerator.
  return "ready";
}

// Dereferences the keychain pointer, so `services.keychain` must be set before any mount or
// unmount.
MountContext mount_context(const AccountSpaceServices& services) {
  return {*services.keychain, services.session_locked_folder, services.previous_exit_unclean};
}

std::expected<void, std::string> ensure_no_recording(const AccountSpaceServices& services) {
  if (services.ensure_no_recording_active) return services.ensure_no_recording_active();
  return {};
}

// The marker's trimmed content: none when absent; `unreadable_text` when it cannot be read.
std::expected<std::optional<std::string>, std::string> read_marker(const fs::path& path, const char* unreadable_text) {
  if (!path_exists(path)) return std::optional<std::string>();
  auto text = read_text_file(path);
  if (!text) return std::unexpected(std::string(unreadable_text));
  return std::optional<std::string>(std::string(trim_white_space(*text)));
}

// The legacy local data (the data home's own database), opened with its repair path.
std::expected<storage::UserDataCounts, std::string> legacy_counts(const fs::path& data_home,
                                                                  const AccountSpaceServices& services) {
  // Opening is more than a read: a damaged legacy database is set aside and, where possible,
  // replaced by a backup before the rows are counted.
  auto opened = open_account_database(data_home, *services.keychain);
  if (!opened) return std::unexpected(storage::storage_error_message(opened.error()));
  auto counts = storage::has_user_data(opened->store);
  if (!counts) return std::unexpected(storage::storage_error_message(counts.error()));
  return *counts;
}

// The order matters: the folder must exist before it is mounted, and the status is read from the
// slot that mounting fills.
std::expected<AccountDataActivation, std::string> create_and_mount(app_state::AppState& state,
                                                                   const AccountSpaceServices& services,
                                                                   const fs::path& data_home,
                                                                   const std::string& profile_id) {
  auto folder = create_account_profile(data_home, profile_id, *services.keychain);
  if (!folder) return std::unexpected(folder.error());
  if (auto mounted = mount_account_store(state, mount_context(services), profile_id, *folder); !mounted) {
    return std::unexpected(mounted.error());
  }
  return account_data_status(state, services);
}

}  // namespace

nlohmann::ordered_json activation_json(const AccountDataActivation& activation) {
  nlohmann::ordered_json value;
  value["status"] = status_text(activation.status);
  value["todoCount"] = activation.counts.todo_count;
  value["noteCount"] = activation.counts.note_count;
  value["attachmentCount"] = activation.counts.attachment_count;
  return value;
}

// Works on whatever space is mounted. The legacy question comes first and ends the check when it
// applies, so a waiting QA migration is reported only once no legacy claim is pending.
std::expected<AccountDataActivation, std::string> account_data_status(app_state::AppState& state,
                                                                      const AccountSpaceServices& services) {
  storage::UserDataCounts ready_counts;
  fs::path folder;
  std::string scope;
  {
    // The slot is locked just long enough to copy out counts, folder and scope. The marker reads
    // and the opening of the legacy database below then run without holding it.
    auto slot = storage::lock_store_for_write(state.account_slot());
    if (!slot) return std::unexpected(slot.error());
    auto counts = storage::has_user_data(*(*slot)->store);
    if (!counts) return std::unexpected(storage::storage_error_message(counts.error()));
    ready_counts = *counts;
    folder = (*slot)->folder;
    scope = (*slot)->scope.value_or(std::string());
  }
  // A QA build stops here and reports its own counts, so it is never asked to claim or migrate.
  if (services.qa_build) return AccountDataActivation{ActivationStatus::Ready, ready_counts};

  const auto data_home = state.current_data_home();
  // This marker in the space's folder means the legacy data was already taken in, so the legacy
  // database need not be opened again.
  if (!path_exists(folder / kClaimedLegacyName)) {
    bool legacy_is_ours = true;
    for (auto name : {kLegacyDataOwnerName, kLegacyDataClaimName}) {
      auto marker = read_marker(data_home / name, kLegacyOwnerUnreadableText);
      if (!marker) return std::unexpected(marker.error());
      // An absent marker is no objection, but one with other content is, even an empty one. With
      // scope "A", no owner marker and a claim by "B", the second turn rules the legacy data out;
      // with no markers at all it stays on offer.
      if (*marker && **marker != scope) {
        legacy_is_ours = false;
        break;
      }
    }
    if (legacy_is_ours) {
      auto counts = legacy_counts(data_home, services);
      if (!counts) return std::unexpected(counts.error());
      // The counts returned here describe the legacy data waiting to be claimed, not the mounted
      // space.
      if (counts->has_user_data) return AccountDataActivation{ActivationStatus::ClaimRequired, *counts};
    }
  }

  // Either marker settles the QA question: one in the data home, the other in this space's folder.
  if (!path_exists(data_home / kQaDataOwnerName) && !path_exists(folder / kQaDataMigratedName)) {
    bool claim_allows = true;
    if (path_exists(data_home / kQaDataClaimName)) {
      auto claim = read_text_file(data_home / kQaDataClaimName);
      // An unreadable claim only withholds the migration offer here, while an unreadable legacy
      // marker above fails the whole check.
      claim_allows = claim && trim_white_space(*claim) == scope;
    }
    if (claim_allows && services.locate_qa_legacy_data) {
      auto candidate = services.locate_qa_legacy_data(data_home);
      if (!candidate) return std::unexpected(candidate.error());
      // Two layers are unwrapped: the outer one says whether the search worked, the inner one
      // whether it found anything.
      if (*candidate) return AccountDataActivation{ActivationStatus::QaMigrationRequired, **candidate};
    }
  }
  return AccountDataActivation{ActivationStatus::Ready, ready_counts};
}

// Tries the cheapest answer first: already mounted, then an existing folder, then a new one.
// Legacy data is opened by this function only when the profile has no folder and no marker gives
// that data to someone.
std::expected<AccountDataActivation, std::string> activate_account_data(app_state::AppState& state,
                                                                        const AccountSpaceServices& services,
                                                                        const std::optional<std::string>& qa_subject,
                                                                        const SignedInAccountId& signed_in_account_id) {
  // Checked before anything is read or changed, so a refusal leaves the mounted space as it was.
  if (auto idle = ensure_no_recording(services); !idle) return std::unexpected(idle.error());
  auto resolved = resolve_profile_id(qa_subject, services.qa_build, signed_in_account_id);
  if (!resolved) return std::unexpected(resolved.error());
  const std::string& profile_id = *resolved;

  bool already_mounted = false;
  // The guard ends with this statement, which lets `account_data_status` lock the slot itself. A
  // slot that cannot be locked, or has no scope, counts as not mounted.
  if (auto slot = state.account_slot().lock()) already_mounted = (*slot)->scope == profile_id;
  if (already_mounted) return account_data_status(state, services);

  const auto data_home = state.current_data_home();
  auto location = locate_account_profile(data_home, profile_id);
  if (!location) return std::unexpected(location.error());
  const auto owner_marker = data_home / kLegacyDataOwnerName;
  const auto claim_marker = data_home / kLegacyDataClaimName;

  if (path_exists(*location)) {
    // Ownership is verified before any marker is written or the store mounted, so a folder that
    // fails the test changes nothing.
    if (auto owned = verify_profile_owner(*location, profile_id); !owned) return std::unexpected(owned.error());
    // The folder says it took in the legacy data, but the data home names no owner, so the
    // hand-over is completed here. For profile "A", a missing claim or a claim by "A" leads to an
    // owner marker "A"; a claim by "B" stops with the conflict text.
    if (path_exists(*location / kClaimedLegacyName) && !path_exists(owner_marker)) {
      auto claim = read_marker(claim_marker, kLegacyClaimUnreadableText);
      if (!claim) return std::unexpected(claim.error());
      if (*claim && **claim != profile_id) return std::unexpected(std::string(kLegacyOwnerConflictText));
      // The owner is written before the claim is removed. If the removal fails or never happens,
      // both markers name the same account, which the status check accepts; the reverse order
      // could leave neither.
      if (auto written = write_account_marker(owner_marker, profile_id); !written) return std::unexpected(written.error());
      std::error_code ignored;
      fs::remove(claim_marker, ignored);
    }
    if (auto mounted = mount_account_store(state, mount_context(services), profile_id, *location); !mounted) {
      return std::unexpected(mounted.error());
    }
    return account_data_status(state, services);
  }

  // The legacy data already has an owner and this profile has no folder yet, so it starts with a
  // new space. The marker's presence is enough; its content is not read.
  if (path_exists(owner_marker)) return create_and_mount(state, services, data_home, profile_id);

  auto claim = read_marker(claim_marker, kLegacyClaimUnreadableText);
  if (!claim) return std::unexpected(claim.error());
  // Another account's claim keeps the legacy data out of reach, so this account gets its own space
  // without counting that data.
  if (*claim && **claim != profile_id) return create_and_mount(state, services, data_home, profile_id);
  auto counts = legacy_counts(data_home, services);
  if (!counts) return std::unexpected(counts.error());
  // Returns before any folder is created or mounted, so the slot still holds what it held before
  // the call.
  if (counts->has_user_data) return AccountDataActivation{ActivationStatus::ClaimRequired, *counts};
  return create_and_mount(state, services, data_home, profile_id);
}

// The recording check comes first because the later steps close windows and unmount the store; a
// refusal leaves both untouched.
std::expected<void, std::string> deactivate_account_data(app_state::AppState& state,
                                                         const AccountSpaceServices& services) {
  if (auto idle = ensure_no_recording(services); !idle) return idle;
  if (services.close_auxiliary_windows) services.close_auxiliary_windows();
  return unmount_account_store(state, mount_context(services));
}

std::expected<std::string, std::string> account_data_scope(app_state::AppState& state) {
  auto slot = storage::lock_store_for_write(state.account_slot());
  if (!slot) return std::unexpected(slot.error());
  // A slot without a scope is an error here, whereas `account_data_status` carries on with an
  // empty scope.
  if (!(*slot)->scope) return std::unexpected(std::string(kScopeNotMountedText));
  return *(*slot)->scope;
}

}  // namespace velmora::account_spaces
