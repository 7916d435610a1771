#include "data_home/commands/migrate_data_directory.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "account_spaces/database_repair.hpp"
#include "account_spaces/mounting.hpp"
#include "account_spaces/profile_folders.hpp"
#include "data_home/file_operations.hpp"
#include "data_home/layout.hpp"
#include "data_home/move.hpp"
#include "lib/private_folder.hpp"
#include "storage/database/database_backups.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::data_home_commands {
namespace {

namespace fs = std::filesystem;

// The account space that was mounted before the move, by its profile id; none when nothing was.
using Remembered = std::optional<std::string>;

// How the move itself ended: the home to use from now on, and the failure text after a failed move.
struct MoveOutcome {
  bool moved = false;
  fs::path home;
  std::string failure;
};

std::string without_locked_prefix(std::string text) {
  static constexpr std::string_view kPrefix = "ACCOUNT_DATA_LOCKED: ";
  for (auto at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at)) {
    text.erase(at, kPrefix.size());
  }
  return text;
}

std::expected<void, std::string> ensure_no_recording(const account_spaces::AccountSpaceServices& services) {
  if (services.ensure_no_recording_active) return services.ensure_no_recording_active();
  return {};
}

bool canonical_forms_equal(const fs::path& a, const fs::path& b) {
  std::error_code ec_a;
  std::error_code ec_b;
  const fs::path canonical_a = fs::canonical(a, ec_a);
  const fs::path canonical_b = fs::canonical(b, ec_b);
  return !ec_a && !ec_b && canonical_a == canonical_b;
}

// Puts `hold` in the account slot in place of the account store, after a safety copy of a mounted
// space's database, and returns the space that was mounted. A failure leaves the slot as it was
// (and drops `hold`).
std::expected<Remembered, std::string> close_account_store(app_state::AppState& state, storage::AccountStore hold,
                                                           const fs::path& hold_folder) {
  auto slot = storage::lock_store(state);
  if (!slot) return std::unexpected(std::move(slot.error()));
  app_state::AccountSlot& current = **slot;
  if (current.store) (void)storage::checkpoint_wal(*current.store);
  if (current.scope && current.store) {
    auto copy = storage::copy_database_to_backups(*current.store, /*automatic=*/false);
    if (!copy) return std::unexpected(kSafetyBackupFailedText + storage::storage_error_message(copy.error()));
    (void)storage::checkpoint_wal(*current.store);
  }
  Remembered remembered = std::move(current.scope);
  current.scope.reset();
  if (current.store) storage::set_journal_mode_delete(*current.store);
  current.store.reset();  // closes the account database
  current.store.emplace(std::move(hold));
  current.folder = hold_folder;
  return remembered;
}

// The check of the copied home before the pointer switches to it: it is a data home, and the
// space that was mounted can be located, is owned by its profile and loads.
data_home::MoveVerification verification(const Remembered& remembered, platform::Keychain& keychain) {
  return [&remembered, &keychain](const fs::path& target) -> std::expected<void, std::string> {
    if (!data_home::is_data_home(target)) return std::unexpected(std::string(kTargetNotDataHomeText));
    if (remembered) {
      auto folder = account_spaces::locate_account_profile(target, *remembered);
      if (!folder) return std::unexpected(std::move(folder.error()));
      if (auto owned = account_spaces::verify_profile_owner(*folder, *remembered); !owned) return owned;
      auto store = account_spaces::load_profile_database(*folder, keychain);
      if (!store) return std::unexpected(std::move(store.error()));
    }  // the store opened for the check is closed here
    if (!data_home::is_data_home(target)) return std::unexpected(std::string(kTargetCheckFailedText));
    return {};
  };
}

MoveOutcome move_home(const fs::path& app_data_folder, const fs::path& current, const fs::path& target,
                      const Remembered& remembered, platform::Keychain& keychain) {
  std::error_code ec;
  const fs::path source = fs::canonical(current, ec);
  if (ec) return {false, current, kCurrentHomeUnreadableText + ec.message()};
  if (data_home::same_location(source, target)) return {true, source, {}};

  auto moved = data_home::move_data_home(app_data_folder, source, target, verification(remembered, keychain));
  if (moved) return {true, *moved, {}};
  // Once the copy had begun the target was cleaned up: say that the old place is still in use.
  if (moved.error().point == data_home::MoveFailurePoint::after_copy) {
    return {false, current, kMoveFailedKeptOldText + moved.error().text};
  }
  return {false, current, std::move(moved.error().text)};
}

// Brings the data back into use at `home`: the placeholder of its "session-locked" folder replaces
// the hold store, the home becomes current, and the remembered space is mounted from there.
std::expected<void, std::string> reopen(const MigrationContext& context, const fs::path& home,
                                        const Remembered& remembered) {
  platform::Keychain& keychain = *context.services.keychain;
  const fs::path session_folder = home / data_home::kSessionLockedName;
  if (auto made = lib::make_private_folder(session_folder); !made) return std::unexpected(std::move(made.error()));
  auto placeholder = storage::open_database(session_folder, keychain);
  if (!placeholder) return std::unexpected(storage::storage_error_message(placeholder.error()));
  {
    auto slot = storage::lock_store(context.state);
    if (!slot) return std::unexpected(std::move(slot.error()));
    (*slot)->store.reset();  // closes the hold store
    (*slot)->store.emplace(std::move(*placeholder));
    (*slot)->folder = session_folder;
    (*slot)->scope.reset();
  }
  context.state.set_data_home(home);
  context.services.session_locked_folder = session_folder;

  if (remembered) {
    auto folder = account_spaces::locate_account_profile(home, *remembered);
    if (!folder) return std::unexpected(std::move(folder.error()));
    const account_spaces::MountContext mount{keychain, session_folder, context.services.previous_exit_unclean};
    if (auto mounted = account_spaces::mount_account_store(context.state, mount, *remembered, *folder); !mounted) {
      return mounted;
    }
  }
  data_home::remove_tree_quietly(context.state.app_data_folder() / data_home::kRelocateHoldName);
  return {};
}

}  // namespace

std::expected<std::string, std::string> migrate_data_directory(const MigrationContext& context,
                                                               const std::string& parent_directory) {
  if (auto idle = ensure_no_recording(context.services); !idle) return std::unexpected(std::move(idle.error()));
  if (!context.services.keychain) return std::unexpected(std::string(storage::kStoreUnavailableText));
  platform::Keychain& keychain = *context.services.keychain;

  const fs::path current = context.state.current_data_home();
  auto target = data_home::plan_data_home(parent_directory, current);
  if (!target) return std::unexpected(std::move(target.error()));
  if (canonical_forms_equal(*target, current)) return target->string();

  const fs::path hold_folder = context.state.app_data_folder() / data_home::kRelocateHoldName;
  auto hold = storage::open_database(hold_folder, keychain);
  if (!hold) return std::unexpected(storage::storage_error_message(hold.error()));
  auto remembered = close_account_store(context.state, std::move(*hold), hold_folder);
  if (!remembered) return std::unexpected(std::move(remembered.error()));

  // No account is mounted from here until the reopening: writers are refused while files move.
  std::this_thread::sleep_for(context.settle_delay);
  const MoveOutcome outcome =
      move_home(context.state.app_data_folder(), current, *target, *remembered, keychain);

  if (auto reopened = reopen(context, outcome.home, *remembered); !reopened) {
    const std::string reason = without_locked_prefix(std::move(reopened.error()));
    if (!outcome.moved) return std::unexpected(outcome.failure + kReopenOldFailedText + reason);
    return std::unexpected(kReopenNewFailedPrefix + outcome.home.string() + kReopenNewFailedMiddle + reason);
  }

  // With no space mounted there is no privacy status to send; the move's outcome is still the
  // reply, so that a finished move is never reported as a failure.
  if (auto guard = storage::lock_store_for_write(context.state); guard && context.emit_privacy_status) {
    context.emit_privacy_status();
  }
  if (!outcome.moved) return std::unexpected(outcome.failure);
  return outcome.home.string();
}

}  // namespace velmora::data_home_commands
