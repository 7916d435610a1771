// A running program's data-home situation in a private temporary folder: the app data folder
// "app", the data home "Pemblor" beside it chosen as at start, the placeholder store of its
// "session-locked" folder in the account slot, and the services the account commands need.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account_spaces/activation.hpp"
#include "app_state/app_state.hpp"
#include "backup/pending_restore.hpp"
#include "data_home/resolve.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/profile_id.hpp"
#include "tests/unit/account_spaces/space_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::data_home_commands::testing {

namespace fs = std::filesystem;

class HomeTest : public account_spaces::testing::SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    app_ = root_ / "app";
    auto home = data_home::prepare_data_home(app_);
    ASSERT_OK(home);
    home_ = *home;
    state_ = std::make_unique<app_state::AppState>(app_, home_);
    services_.keychain = keychain_;
    services_.session_locked_folder = home_ / "session-locked";
    auto placeholder = storage::open_database(services_.session_locked_folder, velmora::backup::restore_rollback(*keychain_));
    ASSERT_OK(placeholder);
    auto slot = state_->account_slot().lock();
    (*slot)->store = std::move(*placeholder);
    (*slot)->folder = services_.session_locked_folder;
  }

  // Signs `account` in and mounts its space, with one to-do in it.
  void mount_with_todo(const std::string& account) {
    auto activated = account_spaces::activate_account_data(
        *state_, services_, std::nullopt, [account] { return std::expected<std::string, std::string>(account); });
    ASSERT_OK(activated);
    account_spaces::testing::run_sql(profile(state_->current_data_home(), account) / "velmora.db", account_spaces::testing::kInsertTodoSql);
  }

  static fs::path profile(const fs::path& home, const std::string& account) {
    return home / "profiles" / storage::profile_id(account);
  }

  std::optional<std::string> scope() { return (*state_->account_slot().lock())->scope; }
  fs::path slot_folder() { return (*state_->account_slot().lock())->folder; }

  fs::path app_;
  fs::path home_;
  std::unique_ptr<app_state::AppState> state_;
  account_spaces::AccountSpaceServices services_;
};

}  // namespace velmora::data_home_commands::testing
