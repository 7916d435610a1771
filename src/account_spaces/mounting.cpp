/*
 * Exchanges the store in the account slot, for a loaded space in one direction and for the
 * placeholder in the other. The new store is opened without the lock, put in under it, and the old
 * one is destroyed after the lock is released. The scope is the state both directions share:
 * mounting sets it together with the store, unmounting clears it first and reads it again before
 * the exchange.
 */
#include "account_spaces/mounting.hpp"

#include <optional>
#include <utility>

#include "account_spaces/database_repair.hpp"
#include "account_spaces/profile_folders.hpp"
#include "backup/pending_restore.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::account_spaces {

std::expected<void, std::string> mount_account_store(app_state::AppState& state, const MountContext& context,
                                                     const std::string& profile_id,
                                                     const std::filesystem::path& folder) {
  // Ownership comes before loading because loading may repair, which moves database files. A
  // folder marked for another profile is left before that can happen.
  if (auto owned = verify_profile_owner(folder, profile_id); !owned) return owned;
  auto store = load_profile_database(folder, context.keychain);
  if (!store) return std::unexpected(store.error());
  checkpoint_after_open(*store, context.previous_exit_unclean);

  // Declared outside the block so that it outlives the lock guard. Inside it, the old store could
  // be closed while other threads wait for the slot.
  std::optional<storage::AccountStore> previous;
  {
    auto slot = state.account_slot().lock();
    if (!slot) return std::unexpected(std::string(storage::kStoreUnavailableText));
    // Store, folder and scope change under one lock, so a reader never sees the store of one space
    // with the folder or scope of another.
    previous = std::exchange((*slot)->store, std::move(*store));
    (*slot)->folder = folder;
    (*slot)->scope = profile_id;
  }
  return {};  // `previous` closes here, outside the lock
}

std::expected<void, std::string> unmount_account_store(app_state::AppState& state, const MountContext& context) {
  {
    auto slot = state.account_slot().lock();
    if (!slot) return std::unexpected(std::string(storage::kStoreUnavailableText));
    (*slot)->scope.reset();
    (*slot)->folder = context.session_locked_folder;
  }
  // Opened between two separate locks, so the slot stays usable meanwhile. This gap is why the
  // scope has to be checked again below.
  auto placeholder = storage::open_database(context.session_locked_folder, backup::restore_rollback(context.keychain));
  if (!placeholder) return std::unexpected(storage::storage_error_message(placeholder.error()));

  std::optional<storage::AccountStore> previous;
  {
    auto slot = state.account_slot().lock();
    if (!slot) return std::unexpected(std::string(storage::kStoreUnavailableText));
    // A space mounted while the placeholder was opening stays mounted.
    if ((*slot)->scope) return {};
    previous = std::exchange((*slot)->store, std::move(*placeholder));
    (*slot)->folder = context.session_locked_folder;
  }
  return {};
}

}  // namespace velmora::account_spaces
