#include "app/setup.hpp"
#include "app/window_events.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "account_spaces/activation.hpp"
#include "account_spaces/build_kind.hpp"
#include "account_spaces/database_repair.hpp"
#include "app/desktop_presence.hpp"
#include "app/panel_setup.hpp"
#include "app/startup_settings.hpp"
#include "app_lifecycle/hang_watchdog.hpp"
#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/lifecycle_commands.hpp"
#include "app_lifecycle/recovery_prompt.hpp"
#include "app_lifecycle/session_markers.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "backup/pending_restore.hpp"
#include "commands/state_registry.hpp"
#include "data_home/private_home.hpp"
#include "data_home/resolve.hpp"
#include "diagnostics/log.hpp"
#include "lib/paths.hpp"
#include "lib/private_folder.hpp"
#include "lib/monotonic_clock.hpp"
#include "manifest/manifest.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/rail_preview/preview_presenter.hpp"
#include "platform/secret_service/secret_service_keychain.hpp"
#include "platform/shell.hpp"
#include "startup_preferences/device_copy.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/storage_error.hpp"
#include "storage/load/load_app_data.hpp"
#include "tray_menus/tray.hpp"
#include "app_state/window_policy.hpp"

namespace velmora::app {
namespace {

namespace fs = std::filesystem;
using Fatal = std::unexpected<std::string>;

constexpr std::string_view kMainLabel = "main";
constexpr std::string_view kCalendarLabel = "calendar";
constexpr const char* kForceRevealFile = "force-reveal-once";
constexpr const char* kSessionLockedFolder = "session-locked";

bool entry_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Forced reveal: the post-install flag, or else a "force-reveal-once" marker, which is used up.
// With the flag the marker is left alone for a later start.
bool decide_forced_reveal(const fs::path& app_data_folder, const launch::LaunchFlags& flags) {
  if (flags.post_install) return true;
  const fs::path marker = app_data_folder / kForceRevealFile;
  if (!entry_exists(marker)) return false;
  std::error_code ignored;
  fs::remove(marker, ignored);
  return true;
}

// What setup takes from the data home's own database before closing it again.
struct HomeDatabaseFindings {
  app_state::StartupHealth health;
  StartupSettings settings;
};

// Opens and checks the data home's own database (repairing it from a backup or setting the damaged
// files aside), does its start-up maintenance, imports the older JSON data once and reads its
// settings. The database is closed when this returns.
std::expected<HomeDatabaseFindings, std::string> check_home_database(const fs::path& data_home,
                                                                     const SetupServices& services,
                                                                     bool previous_exit_unclean) {
  auto opened = account_spaces::open_account_database(data_home, *services.keychain);
  if (!opened) return Fatal("无法打开数据存储：" + storage::storage_error_message(opened.error()));

  HomeDatabaseFindings findings;
  findings.health = app_state::StartupHealth{previous_exit_unclean,
                                             account_spaces::database_status_text(opened->status),
                                             opened->restored_backup, opened->quarantine};
  diagnostics::write_log_line(data_home, "storage.startup_check",
                              nlohmann::json{{"previousExitUnclean", previous_exit_unclean},
                                             {"quarantinedDatabase", opened->quarantine.has_value()},
                                             {"recoveredBackup", opened->restored_backup.has_value()},
                                             {"status", findings.health.database_status}});

  account_spaces::checkpoint_after_open(opened->store, previous_exit_unclean);

  const auto program_folder = services.program_folder ? services.program_folder : running_program_folder();
  if (auto imported = import_older_json_data(opened->store, older_json_candidates(program_folder),
                                             services.import_legacy_json, data_home);
      !imported) {
    return Fatal("旧数据迁移失败：" + imported.error());
  }

  auto snapshot = storage::load::load_app_data(opened->store);
  if (!snapshot) return Fatal("无法读取数据：" + storage::storage_error_message(snapshot.error()));
  findings.settings = read_startup_settings(snapshot->settings);
  return findings;
}

void start_log_writer(diagnostics::LogReceiver receiver, diagnostics::DataHomeSource data_home) {
  try {
    std::thread(diagnostics::log_writer_loop, std::move(receiver), std::move(data_home)).detach();
  } catch (const std::system_error&) {
    // The program cannot run without its background threads.
    std::abort();
  }
}

// The watchdog lives as long as the process; it ends by itself once the program shuts down.
void start_hang_watchdog(commands::AppHandle app, std::shared_ptr<app_lifecycle::Lifecycle> lifecycle) {
  app_lifecycle::WatchdogHost host;
  host.post_to_main = [shell = app.shell](std::function<void()> probe) {
    shell->post_to_main(std::move(probe));
    return true;
  };
  host.main_window_shown = [app] { return app_lifecycle::is_window_shown(app, kMainLabel); };
  // A tray icon the desktop dropped is built again from the main thread's probe.
  host.reassert_tray = [app] { (void)tray_menus::build_tray(app, false); };
  host.launch_prompt = [app](bool quit) { app_lifecycle::launch_recovery_prompt(app, quit); };
  try {
    std::thread([watchdog = app_lifecycle::HangWatchdog(std::move(lifecycle), std::move(host))]() mutable {
      watchdog.run();
    }).detach();
  } catch (const std::system_error&) {
    // The program cannot run without its background threads.
    std::abort();
  }
}

std::expected<void, std::string> size_and_center_main_window(platform::Windows& windows) {
  if (auto sized = windows.set_window_size(kMainLabel, platform::Size{460, 680}); !sized) return Fatal(sized.error());
  if (auto centred = windows.center_window(kMainLabel); !centred) return Fatal(centred.error());
  return {};
}

std::expected<void, std::string> place_main_window(platform::Windows& windows, app_state::WindowPolicy& policy,
                                                   bool start_hidden) {
  if (!windows.window_exists(kMainLabel)) return {};
  if (auto placed = size_and_center_main_window(windows); !placed) return placed;
  if (start_hidden) {
    policy.hidden_to_dock.store(true);
    if (auto hidden = windows.hide_window(kMainLabel); !hidden) return Fatal(hidden.error());
    return {};
  }
  // Stand-in until the main panel reveals itself: show the window now.
  if (auto shown = windows.show_window(kMainLabel); !shown) return Fatal(shown.error());
  return {};
}

// The calendar window places itself on its screen again whenever the displays change.
void observe_displays(platform::Screens& screens, platform::Windows& windows, platform::Events& events) {
  screens.observe_display_changes([&windows, &events] {
    if (!windows.window_exists(kCalendarLabel)) return;
    (void)events.emit_to(kCalendarLabel, "calendar-screen-changed", nullptr);
  });
}

std::expected<void, std::string> run_setup(commands::AppHandle app, launch::LaunchFlags flags,
                                           const SetupServices& setup_services) {
  if (app.states == nullptr) return Fatal("no state registry");
  if (!setup_services.keychain) return Fatal("no keychain");
  const std::shared_ptr<platform::Keychain>& keychain = setup_services.keychain;

  if (app.shell != nullptr) observe_displays(*app.shell, *app.shell, *app.shell);

  // The sync-cache folder belongs to a feature not built yet.

  auto app_data_folder = lib::app_data_folder();
  if (!app_data_folder) return Fatal("无法确定数据目录：" + app_data_folder.error());

  // Creates the app data folder, finishes or undoes an interrupted move, chooses the data home.
  auto data_home = data_home::resolve_data_home(*app_data_folder);
  if (!data_home) return Fatal(data_home.error());

  if (auto made = data_home::make_data_home_private(*data_home); !made) {
    return Fatal("无法初始化运行状态：" + made.error());
  }
  auto session = app_lifecycle::start_session(*data_home);
  if (!session) return Fatal("无法初始化运行状态：" + session.error());
  const bool previous_exit_unclean = session->previous_exit_unclean;
  diagnostics::write_log_line(*data_home, "app.session_started",
                              nlohmann::json{{"plannedUpgrade", session->planned_upgrade},
                                             {"previousExitUnclean", previous_exit_unclean},
                                             {"version", std::string(manifest::kVersion)}});

  auto findings = check_home_database(*data_home, setup_services, previous_exit_unclean);
  if (!findings) return Fatal(findings.error());
  // The device's copy holds what the user last saved in any account; the data home's own database
  // only speaks for a device that has never saved since.
  if (auto copy = startup_preferences::read_device_copy(*app_data_folder)) findings->settings = read_startup_settings(*copy);
  const StartupSettings& settings = findings->settings;

  if (settings.register_autostart) {
    if (auto registered = reregister_launch_at_login(app); !registered) {
      diagnostics::write_log_line(*data_home, "startup.registration_failed",
                                  nlohmann::json{{"error", registered.error()}});
    }
  }

  const bool forced_reveal = decide_forced_reveal(*app_data_folder, flags);
  const bool start_hidden = starts_hidden(settings, flags, forced_reveal);
  app.states->manage(std::make_shared<app_lifecycle::StartupForceReveal>(forced_reveal));

  // No account data space is mounted at start: the slot holds the locked-session store, which
  // refuses every write until an account's space is mounted after sign-in.
  const fs::path session_locked = *data_home / kSessionLockedFolder;
  if (auto made = lib::make_private_folder(session_locked); !made) {
    return Fatal("无法初始化锁定数据上下文：" + storage::storage_error_message(storage::StorageError::io(made.error())));
  }
  auto locked_store = storage::open_database(session_locked, backup::restore_rollback(*keychain));
  if (!locked_store) return Fatal("无法初始化锁定数据上下文：" + storage::storage_error_message(locked_store.error()));

  auto state = app.states->manage(
      std::make_shared<app_state::AppState>(*app_data_folder, *data_home, std::move(findings->health)));
  if (auto slot = state->account_slot().lock()) {
    (*slot)->store = std::move(*locked_store);
    (*slot)->folder = session_locked;
    (*slot)->scope.reset();
  }
  auto services = std::make_shared<account_spaces::AccountSpaceServices>();
  services->keychain = keychain;
  services->session_locked_folder = session_locked;
  services->previous_exit_unclean = previous_exit_unclean;
  services->qa_build = account_spaces::is_qa_build();
  app.states->manage(std::move(services));
  // Backup and restore work, note windows and update downloads register their states here once
  // they exist.

  auto channel = diagnostics::make_log_channel(diagnostics::kLogQueueCapacity);
  start_log_writer(std::move(channel.receiver), [state] { return state->current_data_home(); });
  auto lifecycle = app.states->manage(std::make_shared<app_lifecycle::Lifecycle>(std::move(channel.sender)));

  // The recording service registers here once it exists.
  manage_tray_states(app);

  auto policy = app.states->manage(std::make_shared<app_state::WindowPolicy>(
      settings.auto_collapse, settings.always_on_top, settings.expanded_width));
  manage_main_surface(app);
  manage_secondary_windows(app, *app_data_folder);
  if (app.rail_preview != nullptr && app.shell != nullptr) {
    app.states->manage(
        std::make_shared<panel::rail_preview::PreviewPresenter>(*app.rail_preview, *app.shell, lib::steady_clock()));
  }

  if (auto built = build_menus_and_tray(app, *app_data_folder); !built) return Fatal(built.error());
  if (setup_services.hang_watchdog && app.shell != nullptr) start_hang_watchdog(app, lifecycle);
  // The screen-lock observer and the privacy thread start here once they exist.
  restore_shortcuts(app, *app_data_folder);

  if (app.shell == nullptr) return {};
  auto engine = app.states->manage(std::make_shared<panel::DockingEngine>(
      *app.shell, policy, [app](std::string_view event, nlohmann::json context) {
        app_lifecycle::log_window_event(app, event, std::move(context));
      }));
  if (auto placed = place_main_window(*app.shell, *policy, start_hidden); !placed) return placed;
  engine->start();
  return {};
}

}  // namespace

std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags, SetupServices services) {
  try {
    return run_setup(app, flags, services);
  } catch (const std::exception& e) {
    return Fatal(e.what());
  }
}

std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags,
                                           std::shared_ptr<platform::Keychain> keychain) {
  return setup_app(app, flags, SetupServices{std::move(keychain), {}, std::nullopt});
}

std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags) {
  SetupServices services{std::make_shared<platform::secret_service::SecretServiceKeychain>(), {}, std::nullopt};
  services.hang_watchdog = true;
  return setup_app(app, flags, std::move(services));
}

}  // namespace velmora::app
