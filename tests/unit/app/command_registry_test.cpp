// The application's command table against the catalogue of every command the web UI may call.
// The list of names not registered yet only ever shrinks: a feature that registers a command
// removes its name here, and nothing may be registered that the catalogue does not know.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/setup.hpp"
#include "commands/command_catalogue.hpp"

namespace velmora::app {
namespace {

// Names must match the catalogue's spelling exactly. A name the catalogue lacks goes unnoticed in
// the loop over the catalogue and shows up in the final count instead. Because this is a set, a
// name typed twice counts once.
const std::set<std::string> kNotYetRegistered = {
    "privacy_status", "privacy_action", "privacy_flush_private_notes", "privacy_send_reset_code",
    "privacy_reset_password",
    "open_note_window", "resize_note_window", "note_window_ready", "close_note_windows",
    "release_channel", "macos_release_arch",
    "check_macos_release", "open_macos_update", "cached_release", "verify_release", "qa_release_scenario",
    "download_update", "cancel_update_download", "downloaded_update_status", "install_downloaded_update",
    "claim_legacy_account_data", "claim_qa_account_data", "claim_account_recovery_data",
    "dismiss_account_recovery_data", "clear_closed_account_profile", "launch_installed_uninstaller",
    "begin_note_attachment_upload",
    "finish_todo_image_upload", "list_todo_images", "read_todo_image_chunk", "delete_todo_image",
    "load_todo_local_remark", "save_todo_local_remark", "append_note_attachment_upload",
    "finish_note_attachment_upload", "abort_note_attachment_upload", "load_note_attachment_info",
    "load_note_attachment_chunk", "reconcile_note_attachments", "duplicate_library_note",
    "show_note_image_preview", "get_note_image_preview_payload", "pick_profile_avatar",
    "note_image_preview_status", "note_image_preview_ready", "import_legacy_data", "export_data_file",
    "migration_backup_info", "request_migration_editor_flush", "migration_backup_directory",
    "open_migration_backup_directory", "export_migration_backup", "prepare_migration_backup",
    "cancel_migration_backup", "restore_migration_backup", "export_readable_data", "write_export_file",
    "write_text_export", "write_export_to_path", "open_export_result",
    "write_document_export", "check_export_notes", "import_data_file", "open_export_directory",
    "start_local_recording",
    "stop_local_recording", "local_recording_status", "open_recording_location", "rename_local_recording",
    "cancel_install_handoff"};

TEST(CommandRegistry, RegistersCatalogueCommandsInOrderWithTheirWayOfRunning) {
  commands::CommandTable table;
  register_commands(table);
  const auto catalogue = commands::command_catalogue();

  // The table's order is the catalogue's order, restricted to what is registered.
  std::vector<std::string> expected_order;
  // Filtering the catalogue, and not the table, gives a list that has no unknown names. With a
  // catalogue of a, b, c and a table filled as c, a, this yields a, c, which differs from the
  // table's own order and fails.
  for (const auto& entry : catalogue) {
    if (table.contains(entry.name)) expected_order.emplace_back(entry.name);
  }
  EXPECT_EQ(table.names(), expected_order) << "a command is registered out of order or twice, or is unknown";
  EXPECT_EQ(table.size(), expected_order.size());

  for (const auto& entry : catalogue) {
    const std::string name(entry.name);
    // Inequality of two booleans is an exclusive or: a name that is in both places fails, and so
    // does one in neither.
    EXPECT_NE(table.contains(name), kNotYetRegistered.contains(name))
        << name << ": registered commands leave the not-yet list, unregistered ones stay on it";
    if (table.contains(name)) {
      // run_of is asked only about registered names; the way of running must equal the one the
      // catalogue states.
      EXPECT_EQ(table.run_of(name), entry.run) << name;
    }
  }
  // Once the loop has placed each catalogue name on exactly one side, the two sizes add up to the
  // catalogue's unless a side holds something extra. A stale name in the list makes the sum one
  // too large.
  EXPECT_EQ(kNotYetRegistered.size() + table.size(), catalogue.size());
}

}  // namespace
}  // namespace velmora::app
