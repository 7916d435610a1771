/*
 * Turns an account into a profile id, the id into a folder, and a missing folder into a finished
 * space. Creation goes through locate_account_profile first, so an existing folder is checked and
 * returned, and only an absent one is built. The owner marker is written after the database has
 * passed its check and before the rename, so a space built here appears under its final name with
 * both in place.
 */
#include "account_spaces/profile_folders.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "account_spaces/space_files.hpp"
#include "backup/pending_restore.hpp"
#include "lib/atomic_file.hpp"
#include "lib/control_characters.hpp"
#include "lib/private_folder.hpp"
#include "lib/uuid.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/profile_id.hpp"
#include "storage/database/store_queries.hpp"

namespace velmora::account_spaces {
namespace {

namespace fs = std::filesystem;

// A marker that cannot be read counts as not matching, so the caller needs no separate error case.
bool owner_names(const fs::path& folder, const std::string& profile_id) {
  auto text = read_text_file(folder / kOwnerName);
  return text && trim_white_space(*text) == profile_id;
}

}  // namespace

std::expected<std::string, std::string> resolve_profile_id(const std::optional<std::string>& qa_subject, bool qa_build,
                                                           const SignedInAccountId& signed_in_account_id) {
  if (qa_build) {
    if (!qa_subject) return std::unexpected(std::string(kQaSubjectMissingText));
    const auto subject = trim_white_space(*qa_subject);
    if (subject.empty()) return std::unexpected(std::string(kQaSubjectMissingText));
    // The limit counts bytes after trimming, not characters: 42 Chinese characters of three UTF-8
    // bytes each make 126 and pass, 43 make 129 and are refused.
    if (subject.size() > kQaSubjectMaxBytes || lib::has_control_character(subject)) {
      return std::unexpected(std::string(kQaSubjectInvalidText));
    }
    // The prefix goes in before the id is derived, so " alice " is derived from "qa:alice" and not
    // from the same input as a signed-in account "alice".
    return storage::profile_id("qa:" + std::string(subject));
  }
  if (qa_subject) return std::unexpected(std::string(kQaSubjectRefusedText));
  auto id = signed_in_account_id();
  if (!id) return std::unexpected(std::move(id.error()));
  return storage::profile_id(*id);
}

std::expected<fs::path, std::string> locate_account_profile(const fs::path& data_home, const std::string& profile_id) {
  const auto pointer = data_home / kProfileLocationsName / (profile_id + ".txt");
  // Only an absent pointer leads to the default folder. A dangling link counts as present, fails
  // to read below and stops the load instead of quietly choosing another space.
  if (!path_exists(pointer)) return data_home / kProfilesName / profile_id;
  auto text = read_text_file(pointer);
  if (!text) return std::unexpected(std::string(kCustomLocationUnreadableText));
  const fs::path folder(std::string(trim_white_space(*text)));
  std::error_code ec;
  // The tests run left to right and stop at the first failure. `ec` only keeps the file system
  // calls from throwing; its value is not needed, since each failure gives the same text.
  const bool sound = !folder.empty() && fs::is_directory(folder, ec) &&
                     fs::is_regular_file(folder / kDatabaseName, ec) && owner_names(folder, profile_id);
  if (!sound) return std::unexpected(std::string(kCustomLocationInvalidText));
  return folder;
}

std::expected<void, std::string> verify_profile_owner(const fs::path& folder, const std::string& profile_id) {
  auto text = read_text_file(folder / kOwnerName);
  if (!text) return std::unexpected(std::string(kOwnerMissingText));
  if (trim_white_space(*text) != profile_id) return std::unexpected(std::string(kOwnerMismatchText));
  return {};
}

std::expected<fs::path, std::string> create_account_profile(const fs::path& data_home, const std::string& profile_id,
                                                            platform::Keychain& keychain) {
  auto location = locate_account_profile(data_home, profile_id);
  if (!location) return location;
  // A custom location has just passed the directory check in locate_account_profile, so it
  // normally returns here, and the steps below build the default folder under `profiles`.
  if (path_exists(*location)) {
    if (auto owned = verify_profile_owner(*location, profile_id); !owned) return std::unexpected(owned.error());
    return location;
  }
  const auto profiles = data_home / kProfilesName;
  if (auto made = lib::make_private_folder(profiles); !made) return std::unexpected(made.error());
  auto id = lib::new_uuid_v4();
  if (!id) return std::unexpected(id.error());
  // Lies beside the final folder, so the rename stays within one parent and needs no copying.
  const auto temporary = profiles / (".creating-" + *id);
  std::error_code ec;
  // create_directory also returns false, without an error code, when the folder already exists.
  // That case gets its own text, and a folder made by someone else is not built in or removed.
  if (!fs::create_directory(temporary, ec)) return std::unexpected(ec ? ec.message() : std::string("File exists"));
  fs::permissions(temporary, fs::perms::owner_all, ec);

  // Run at once as a lambda, so that every failure while building ends in the one cleanup below.
  auto built = [&]() -> std::expected<void, std::string> {
    {
      // The store lives only in this inner block and is closed before its folder is renamed.
      auto store = storage::open_database(temporary, backup::restore_rollback(keychain));
      if (!store) return std::unexpected(storage::storage_error_message(store.error()));
      if (auto checked = storage::quick_check_database(*store); !checked) {
        return std::unexpected(storage::storage_error_message(checked.error()));
      }
    }
    if (auto owner = lib::write_text_atomically(temporary / kOwnerName, profile_id); !owner) return owner;
    // Renaming onto a folder that has content fails, so a space created there in the meantime is
    // not replaced.
    if (std::rename(temporary.c_str(), location->c_str()) != 0) return std::unexpected(std::generic_category().message(errno));
    return {};
  }();
  if (!built) {
    // The result of the removal is ignored, so the caller gets the reason the build failed.
    fs::remove_all(temporary, ec);
    return std::unexpected(built.error());
  }
  return location;
}

}  // namespace velmora::account_spaces
