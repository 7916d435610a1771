#include "app/setup.hpp"

#include <cstdlib>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/session_markers.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "commands/state_registry.hpp"
#include "data_home/resolve.hpp"
#include "diagnostics/log.hpp"
#include "lib/paths.hpp"
#include "lib/private_folder.hpp"
#include "manifest/manifest.hpp"
#include "platform/shell.hpp"

namespace velmora::app {
namespace {

namespace fs = std::filesystem;
using Fatal = std::unexpected<std::string>;

constexpr std::string_view kMainLabel = "main";
constexpr const char* kForceRevealFile = "force-reveal-once";

bool entry_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Forced reveal: the post-install flag, or else a "force-reveal-once" marker, which is used up.
// With the flag the marker is left alone for a later start.
bool decide_forced_reveal(const fs::path& app_data_folder, const LaunchFlags& flags) {
  if (flags.post_install) return true;
  const fs::path marker = app_data_folder / kForceRevealFile;
  if (!entry_exists(marker)) return false;
  std::error_code ignored;
  fs::remove(marker, ignored);
  return true;
}

void start_log_writer(diagnostics::LogReceiver receiver, fs::path data_home) {
  try {
    std::thread(diagnostics::log_writer_loop, std::move(receiver), std::move(data_home)).detach();
  } catch (const std::system_error&) {
    // The program cannot run without its background threads.
    std::abort();
  }
}

std::expected<void, std::string> place_main_window(platform::Shell& shell, bool start_hidden) {
  if (!shell.window_exists(kMainLabel)) return {};
  if (auto sized = shell.set_window_size(kMainLabel, platform::Size{460, 680}); !sized) return Fatal(sized.error());
  if (auto centred = shell.center_window(kMainLabel); !centred) return Fatal(centred.error());
  if (start_hidden) {
    if (auto hidden = shell.hide_window(kMainLabel); !hidden) return Fatal(hidden.error());
    return {};
  }
  // Stand-in until the main panel reveals itself: show the window now.
  if (auto shown = shell.show_window(kMainLabel); !shown) return Fatal(shown.error());
  return {};
}

std::expected<void, std::string> run_setup(commands::AppHandle app, LaunchFlags flags) {
  if (app.states == nullptr) return Fatal("no state registry");

  auto app_data_folder = lib::app_data_folder();
  if (!app_data_folder) return Fatal("无法确定数据目录：" + app_data_folder.error());

  // Creates the app data folder, finishes or undoes an interrupted move, chooses the data home.
  auto data_home = data_home::resolve_data_home(*app_data_folder);
  if (!data_home) return Fatal(data_home.error());

  auto session = app_lifecycle::start_session(*data_home);
  if (!session) return Fatal("无法初始化运行状态：" + session.error());
  diagnostics::write_log_line(*data_home, "app.session_started",
                              nlohmann::json{{"plannedUpgrade", session->planned_upgrade},
                                             {"previousExitUnclean", session->previous_exit_unclean},
                                             {"version", std::string(manifest::kVersion)}});

  const bool forced_reveal = decide_forced_reveal(*app_data_folder, flags);
  // The "start hidden to tray" setting is not stored yet; until it is, it counts as off.
  const bool start_hidden_to_tray = false;
  const bool start_hidden = !forced_reveal && flags.autostart && start_hidden_to_tray;
  app.states->manage(std::make_shared<app_lifecycle::StartupForceReveal>(forced_reveal));

  auto state = app.states->manage(std::make_shared<app_state::AppState>(*app_data_folder, *data_home));

  auto channel = diagnostics::make_log_channel(diagnostics::kLogQueueCapacity);
  start_log_writer(std::move(channel.receiver), state->current_data_home());
  app.states->manage(std::make_shared<app_lifecycle::Lifecycle>(std::move(channel.sender)));

  if (app.shell != nullptr) return place_main_window(*app.shell, start_hidden);
  return {};
}

}  // namespace

std::expected<void, std::string> setup_app(commands::AppHandle app, LaunchFlags flags) {
  try {
    return run_setup(app, flags);
  } catch (const std::exception& e) {
    return Fatal(e.what());
  }
}

}  // namespace velmora::app
