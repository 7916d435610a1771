// Setup of the application, run once on the main thread when the shell is ready (and by the
// harness on its fake shell): the display observer, folders, session start, the check of the data
// home's own database, the one-time import of the older JSON data and the settings the database
// holds, the launch decisions, the locked-session store, the managed states, the log writer, the
// first placement of the main window. Steps of features not built yet are seams that do nothing.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/older_json_data.hpp"
#include "commands/app_handle.hpp"
#include "commands/command_table.hpp"
#include "launch/launch_flags.hpp"
#include "platform/keychain.hpp"

namespace velmora::app {

// What setup works with beyond the application handle.
struct SetupServices {
  // Serves the databases setup opens (finishing a pending backup restore needs it).
  std::shared_ptr<platform::Keychain> keychain;
  // The importer of the older JSON data; unset, no folder is found to hold any.
  LegacyJsonImport import_legacy_json;
  // The folder of the program file, where the older JSON data is looked for; unset, the running
  // program's.
  std::optional<std::filesystem::path> program_folder;
  // Starts the hang watchdog's thread (the program and the harness; unit tests leave it off).
  bool hang_watchdog = false;
};

// Success, or the fatal text of the first step that failed. The desktop's keychain serves the
// databases setup opens (finishing a pending backup restore needs it); the hang watchdog runs.
std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags);
// The same with the keychain given (tests and the headless harness).
std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags,
                                           std::shared_ptr<platform::Keychain> keychain);
// The same with every service given (tests, and the program once the importer exists).
std::expected<void, std::string> setup_app(commands::AppHandle app, launch::LaunchFlags flags, SetupServices services);

// Registers every command of the application, in the order of the command catalogue.
void register_commands(commands::CommandTable& table);
// The desktop presence's commands, in two groups of the catalogue's order; part of register_commands:
// shortcut settings, fonts, notifications and the reminder desktop check; launch at login and tray.
void register_desktop_service_commands(commands::CommandTable& table);
void register_login_and_tray_commands(commands::CommandTable& table);
// The rail-width preview; part of the desktop service group.
void register_rail_width_preview_command(commands::CommandTable& table);
// The secondary windows' shells, in four groups of the catalogue's order; part of register_commands.
void register_settings_and_note_relay_commands(commands::CommandTable& table);
void register_external_url_command(commands::CommandTable& table);
void register_export_and_calendar_commands(commands::CommandTable& table);
void register_export_activity_command(commands::CommandTable& table);

}  // namespace velmora::app
