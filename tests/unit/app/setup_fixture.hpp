// A private HOME and XDG_DATA_HOME per test, a fresh state registry, a fake shell with the window
// "main" as the manifest creates it, and an in-memory keychain.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/setup.hpp"
#include "commands/state_registry.hpp"
#include "manifest/manifest.hpp"
#include "platform/fake/fake_keychain.hpp"
#include "platform/fake/fake_shell.hpp"
#include "storage/database/connection.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::app::testing {

namespace fs = std::filesystem;

class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~SavedEnv() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class SetupTest : public ::testing::Test {
 public:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora-app-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    fresh_process();
  }
  void TearDown() override {
    states_.reset();
    shell_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // What a new start of the program sees: no managed state, a new shell with a hidden "main".
  void fresh_process(bool with_main = true) {
    states_ = std::make_unique<commands::StateRegistry>();
    shell_ = std::make_unique<platform::fake::FakeShell>();
    if (with_main) {
      ASSERT_OK(shell_->create_window(manifest::main_window_options()));
    }
  }
  commands::AppHandle handle() { return commands::AppHandle{shell_.get(), states_.get(), nullptr}; }
  std::expected<void, std::string> setup(launch::LaunchFlags flags = {}) { return setup_app(handle(), flags, keychain_); }

  fs::path app_data() const { return root_ / "data" / "cn.velmora.desktop"; }
  fs::path data_home() const { return root_ / "data" / "Pemblor"; }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void touch(const fs::path& p, const std::string& content = "") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
  }
  // Runs SQL on the data home's own database (which must exist).
  void run_sql(const std::string& sql) const {
    auto connection = storage::Connection::open(data_home() / "velmora.db", storage::Connection::Mode::ReadWrite);
    ASSERT_OK(connection);
    auto done = connection->exec(sql);
    ASSERT_OK(done);
  }
  void add_todo() const {
    run_sql("INSERT INTO todos(id, title, is_done, created_at, reminder_fired, notes, sort_order, priority, "
            "category_id) VALUES('t1', 'milk', 0, '2026-01-01T00:00:00+00:00', 0, '', 0, 0, 'c1')");
  }
  // A machine where the program ran and ended cleanly, its data home's database holding one to-do
  // and `settings_json` (no settings row when empty); the next start is a fresh process.
  void previous_clean_run_with_settings(const std::string& settings_json) {
    ASSERT_OK(setup());
    states_.reset();
    fs::remove(data_home() / "session-active");
    add_todo();
    if (!settings_json.empty()) {
      run_sql("INSERT INTO app_settings(id, json) VALUES(1, '" + settings_json + "')");
    }
    fs::remove(data_home() / "logs" / "velmora.log");
    fresh_process();
  }
  // The log lines of the data home, parsed; only those of `event` when one is given.
  std::vector<nlohmann::json> log_lines(const std::string& event = {}) const {
    std::vector<nlohmann::json> out;
    std::istringstream in(read(data_home() / "logs" / "velmora.log"));
    for (std::string line; std::getline(in, line);) {
      auto parsed = nlohmann::json::parse(line);
      if (event.empty() || parsed["event"] == event) out.push_back(std::move(parsed));
    }
    return out;
  }

  SavedEnv home_env_{"HOME"};
  SavedEnv xdg_env_{"XDG_DATA_HOME"};
  fs::path root_;
  std::unique_ptr<commands::StateRegistry> states_;
  std::unique_ptr<platform::fake::FakeShell> shell_;
  std::shared_ptr<platform::fake::FakeKeychain> keychain_ = std::make_shared<platform::fake::FakeKeychain>();
};

}  // namespace velmora::app::testing
