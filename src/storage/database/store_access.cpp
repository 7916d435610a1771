#include "storage/database/store_access.hpp"

#include <system_error>

#include "storage/database/interrupted_restore.hpp"

namespace velmora::storage {

std::expected<app_state::AccountSlotGuard, std::string> lock_store(app_state::AppState& state) {
  auto guard = state.lock_account_slot();
  if (!guard) return std::unexpected(std::string(kStoreUnavailableText));
  return std::move(*guard);
}

std::expected<app_state::AccountSlotGuard, std::string> lock_store_for_write(app_state::AppState& state) {
  auto guard = lock_store(state);
  if (!guard) return guard;
  if (!(*guard)->scope) return std::unexpected(std::string(kAccountDataLockedText));
  std::error_code ec;
  if (std::filesystem::exists((*guard)->folder / kPendingRestoreMarker, ec)) {
    return std::unexpected(std::string(kRestorePendingText));
  }
  return guard;
}

}  // namespace velmora::storage
