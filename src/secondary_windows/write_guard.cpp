/*
 * Tests whether account data can be written by taking the store's write lock and dropping it on
 * return, so success describes only that moment and reserves nothing.
 */
#include "secondary_windows/write_guard.hpp"

#include "app_state/app_state.hpp"
#include "commands/state_registry.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::secondary_windows {

std::expected<void, std::string> check_write_guard(commands::AppHandle app) {
  // A missing registry and a missing AppState end in the same refusal.
  auto state = app.states ? app.states->get<app_state::AppState>() : nullptr;
  if (!state) return std::unexpected(std::string(storage::kStoreUnavailableText));
  auto guard = storage::lock_store_for_write(state->account_slot());
  if (!guard) return std::unexpected(std::move(guard.error()));
  return {};
}

}  // namespace velmora::secondary_windows
