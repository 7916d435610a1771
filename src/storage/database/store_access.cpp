/*
 * Takes the account slot's lock and, for writers, checks the mounted scope and the restore marker
 * while holding it, so both answers describe the store being written.
 */
#include "storage/database/store_access.hpp"

#include <system_error>

#include "storage/database/interrupted_restore.hpp"

namespace velmora::storage {

std::expected<AccountSlotGuard, std::string> lock_store(GuardedAccountSlot& slot) {
  auto guard = slot.lock();
  if (!guard) return std::unexpected(std::string(kStoreUnavailableText));
  return std::move(*guard);
}

std::expected<AccountSlotGuard, std::string> lock_store_for_write(GuardedAccountSlot& slot) {
  auto guard = lock_store(slot);
  if (!guard) return guard;
  if (!(*guard)->scope) return std::unexpected(std::string(kAccountDataLockedText));
  std::error_code ec;
  if (std::filesystem::exists((*guard)->folder / kPendingRestoreMarker, ec)) {
    // Returning destroys the local guard, which is what frees the lock.
    return std::unexpected(std::string(kRestorePendingText));
  }
  return guard;
}

}  // namespace velmora::storage
