#include "main/run_app.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/setup.hpp"
#include "bridge/bridge.hpp"
#include "commands/command_table.hpp"
#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "launch/launch_flags.hpp"
#include "launch/recovery_parent.hpp"
#include "launch/single_instance.hpp"
#include "lib/paths.hpp"
#include "lib/private_folder.hpp"
#include "lib/secure_random.hpp"
#include "lib/z85.hpp"
#include "main/app_context.hpp"
#include "main/second_instance.hpp"
#include "manifest/manifest.hpp"
#include "platform/desktop/fontconfig_fonts.hpp"
#include "app_lifecycle/quit.hpp"
#include "platform/desktop/notification_center.hpp"
#include "platform/desktop/recovery_process.hpp"
#include "platform/desktop/xdg_autostart.hpp"
#include "platform/gtk/dialogs_gtk.hpp"
#include "platform/gtk/global_shortcuts_gtk.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/menus_gtk.hpp"
#include "platform/gtk/notifications_gtk.hpp"
#include "platform/gtk/rail_preview_overlay_gtk.hpp"
#include "platform/gtk/session_monitor_gtk.hpp"
#include "platform/gtk/tray_gtk.hpp"
#include "service_client/http_client.hpp"
#include "service_client/service_settings.hpp"

namespace velmora::app_main {

namespace {

constexpr int kAbortStatus = 101;

int building_failed(const std::string& error) {
  std::fprintf(stderr, "error while building Velmora: %s\n", error.c_str());
  return kAbortStatus;
}

[[noreturn]] void abort_start(const char* what) {
  std::fprintf(stderr, "velmora: %s\n", what);
  std::abort();
}

std::string working_directory() {
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  return error ? std::string() : cwd.native();
}

// 16 random bytes as 20 characters of Z85. Never stored, logged or shown.
std::string make_invoke_key() {
  auto bytes = lib::secure_random_bytes(16);
  if (!bytes) abort_start("no random bytes for the invoke key");
  auto key = lib::z85_encode(*bytes);
  if (!key) abort_start("the invoke key could not be encoded");
  return *key;
}

platform::gtk::AppSchemeServer app_scheme_server(const AppContext& context) {
  return [assets = context.assets, origin = context.service_origin](std::string_view path)
             -> std::optional<platform::gtk::SchemeAnswer> {
    if (assets == nullptr) return std::nullopt;
    auto served = manifest::serve_asset(*assets, path, origin);
    if (!served) return std::nullopt;
    return platform::gtk::SchemeAnswer{std::move(served->mime), std::move(served->body),
                                       std::move(served->content_security_policy)};
  };
}

}  // namespace

int run_app(int argc, char** argv) {
  // 1. The arguments as text, program path first.
  const std::vector<std::string> arguments(argv, argv + argc);

  // 2. Recovery wait: before anything is shown or written.
  const auto parent = launch::parse_recovery_parent(arguments, ::getpid());
  if (parent.kind == launch::RecoveryParent::Kind::invalid) return 0;
  if (parent.kind == launch::RecoveryParent::Kind::wait && !launch::wait_for_recovery_parent(parent.pid)) return 0;

  // 3. Launch flags.
  const launch::LaunchFlags flags = launch::read_launch_flags(arguments);
  const bool automation = launch::any_has_flag(arguments, launch::kAutomationFlag);

  // Single instance, before the display is opened: a later launch needs none to hand over.
  // Under automation every test run is an instance of its own: it never hands itself over, but
  // when it is the first it still receives later launches, as a running instance does.
  std::atomic<const commands::AppHandle*> second_launch_target{nullptr};
  std::unique_ptr<launch::SingleInstance> single_instance;
  auto on_second_launch = [&second_launch_target](launch::LaunchRequest request) {
    // Launches that arrive before the shell exists are dropped: this instance is about to show
    // itself anyway.
    if (const commands::AppHandle* app = second_launch_target.load()) on_second_instance(*app, request.arguments);
  };
  auto folder = launch::single_instance_folder();
  if (!folder && !automation) return building_failed(folder.error());
  if (folder) single_instance = std::make_unique<launch::SingleInstance>(*folder);
  if (automation) {
    if (single_instance && !single_instance->serve_if_first(on_second_launch).value_or(false)) single_instance.reset();
  } else {
    auto role = single_instance->start({arguments, working_directory()}, on_second_launch);
    if (!role) return building_failed(role.error());
    if (*role == launch::SingleInstance::Role::forwarded) return 0;
  }

  // 4. The invoke key of this run.
  const std::string invoke_key = make_invoke_key();

  // 9. The application context, on its own 8 MiB thread.
  auto context = generate_app_context();
  if (!context) {
    if (context.error().kind == ContextFailure::no_thread) abort_start("no thread for the application context");
    std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                 context.error().text.c_str());
    return kAbortStatus;
  }

  // 10. The window shell.
  if (auto toolkit = platform::gtk::init_toolkit(argc, argv); !toolkit) return building_failed(toolkit.error());
  auto data_folder = lib::app_data_folder();
  if (!data_folder) return building_failed(data_folder.error());
  const auto website_data = *data_folder / "webview" / "data";
  const auto website_cache = *data_folder / "webview" / "cache";
  for (const auto& folder : {website_data, website_cache}) {
    if (auto made = lib::create_private_folders(folder); !made) return building_failed(made.error());
  }

  platform::gtk::ShellConfig config;
  config.website_data_folder = website_data;
  config.website_cache_folder = website_cache;
  const auto& service = service_client::service_settings();
  config.bridge_script = bridge::bridge_script(invoke_key, service_client::service_base_url(service));
  config.service_hosts = {service.api_host, service.web_host, service.domain};
  config.service_ca_bundle = service.ca_bundle;
  config.serve_app = app_scheme_server(*context);
  config.automation = automation;
  config.application_name = std::string(manifest::kPackageName);
  config.application_version = std::string(manifest::kVersion);
  config.default_icon_png = manifest::default_window_icon_png();
  auto shell = platform::gtk::GtkShell::create(std::move(config));
  if (!shell) return building_failed(shell.error());

  auto program = platform::desktop::running_program();
  if (!program) return building_failed(program.error());

  // Declared so that they end in the right order: the runtime joins its tasks before the table,
  // the states, the desktop services and the shell they use go away.
  commands::StateRegistry states;
  commands::CommandTable table;
  app::register_commands(table);
  platform::gtk::GtkMenus menus(**shell);
  platform::gtk::GtkTray tray(**shell, menus);
  platform::gtk::GtkDialogs dialogs;
  platform::desktop::NotificationCenter notifications(
      std::make_shared<platform::gtk::LibnotifyDelivery>(std::string(manifest::kProductName)));
  platform::desktop::XdgAutostart autostart(*program, {std::string(launch::kAutostartFlag)});
  platform::gtk::GtkGlobalShortcuts global_shortcuts(**shell);
  platform::gtk::GdbusSessionMonitor session_monitor;
  platform::desktop::FontconfigFonts fonts;
  platform::gtk::GtkRailPreviewOverlay rail_preview(**shell);
  // The recovery prompt's thread may still run while the process ends.
  static platform::desktop::RecoveryProcess recovery;
  commands::Runtime runtime;
  const commands::AppHandle app{.shell = shell->get(),
                                .states = &states,
                                .runtime = &runtime,
                                .menus = &menus,
                                .tray = &tray,
                                .dialogs = &dialogs,
                                .notifications = &notifications,
                                .autostart = &autostart,
                                .global_shortcuts = &global_shortcuts,
                                .session_monitor = &session_monitor,
                                .fonts = &fonts,
                                .recovery = &recovery,
                                .rail_preview = &rail_preview};
  bridge::CommandBridge command_bridge(table, app, invoke_key);
  (*shell)->set_message_handler(
      [&command_bridge](std::string text, std::optional<std::string> label, std::function<void(std::string)> reply) {
        command_bridge.handle_message(text, std::move(label), std::move(reply));
      });

  if (auto created = (*shell)->create_window(context->main_window); !created) return building_failed(created.error());
  second_launch_target = &app;

  // Setup runs before the loop serves anything, so no command can arrive ahead of it.
  if (auto ready = app::setup_app(app, flags); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().c_str());
    second_launch_target = nullptr;
    single_instance.reset();
    return 1;
  }

  // The system's quit does not end the program behind the page's back: it asks the page to save
  // and quit (the main window's close button goes through setup's window-event handler).
  (*shell)->set_quit_signal_handler([&app] { app_lifecycle::on_system_quit(app); });

  // 11. The event loop; it ends with an exit request or when the last window has gone.
  const int status = (*shell)->run();
  // No page is left to hear an answer: requests still under way end now, not when the service
  // answers them (the runtime waits for its tasks below).
  service_client::abandon_transfers();
  app_lifecycle::on_final_exit(app);
  // Nobody can answer a dialog once the loop has ended; the runtime would wait for it for ever.
  dialogs.close_all();
  second_launch_target = nullptr;
  single_instance.reset();
  return status;
}

}  // namespace velmora::app_main
