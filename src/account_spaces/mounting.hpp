// Putting one account data space into the account slot of the application state, and taking it
// out again (back to the placeholder database of the `session-locked` folder, with no scope, so
// every write is refused). The slot's lock is held only to read or replace the slot: the space is
// opened, checked and repaired before the lock is taken.
//
// Threading: the command thread; the slot itself is safe to use from any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app_state/app_state.hpp"
#include "platform/keychain.hpp"

namespace velmora::account_spaces {

// What mounting needs beyond the application state.
struct MountContext {
  platform::Keychain& keychain;
  std::filesystem::path session_locked_folder;
  bool previous_exit_unclean = false;
};

// Checks ownership, loads (with repair) and installs the space; the previous store is closed.
// A refusal leaves the slot as it was.
std::expected<void, std::string> mount_account_store(app_state::AppState& state, const MountContext& context,
                                                     const std::string& profile_id,
                                                     const std::filesystem::path& folder);

// Clears the scope at once, then replaces the store with the placeholder. When the placeholder
// cannot be opened the error is returned; the scope stays cleared and the old store stays in the
// slot, refusing writes.
std::expected<void, std::string> unmount_account_store(app_state::AppState& state, const MountContext& context);

}  // namespace velmora::account_spaces
