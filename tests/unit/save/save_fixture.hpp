// Shared pieces of the save tests: a mounted account data space in a private folder, small record
// builders, and a text dump of every table a save may touch (to prove that a refused or failed
// save changed nothing).
#pragma once

#include <memory>
#include <string>

#include "storage/database/account_store.hpp"
#include "storage/save/save_snapshot_command.hpp"
#include "storage/snapshot/snapshot_records.hpp"
#include "tests/unit/database/database_fixture.hpp"

namespace velmora::storage::save::testing {

namespace snap = snapshot;

class SaveTest : public storage::testing::TempFolderTest {
 protected:
  void SetUp() override;
  // Drops the lock and the slot (with the store) before the folder goes.
  void TearDown() override;

  // The store of the mounted space, under the slot's lock for the guard's life.
  AccountStore& store();
  void release_store() { guard_.reset(); }
  // Every row of every record table, app_settings, app_meta "privacy-lock-v1", the tag links and
  // the rows that hang on to-dos and notes.
  std::string dump();
  // The save command's reach: the account slot, and root_ as the data home and the app data folder.
  SaveContext save_context();
  // Lines of the diagnostics log of the data home (root_).
  std::vector<std::string> log_lines();

  std::filesystem::path space_;
  std::shared_ptr<GuardedAccountSlot> account_;
  std::optional<storage::AccountSlotGuard> guard_;
};

snap::TodoRecord todo(std::string id, std::string category_id, std::vector<std::string> tag_ids = {});
snap::CategoryRecord category(std::string id, std::int64_t kind, std::string content = {});
snap::TagRecord tag(std::string id, std::string name);
// A list "l1", a note "n1", two tags and three to-dos (t1 tagged with both tags).
snap::AppSnapshot sample_snapshot();

}  // namespace velmora::storage::save::testing
