#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "account_session/account_session.hpp"
#include "account_session/stored_session.hpp"
#include "account_spaces/activation.hpp"
#include "app/account_service_commands.hpp"
#include "app/feedback_commands.hpp"
#include "app/lifecycle_commands_registry.hpp"
#include "app/panel_commands_registry.hpp"
#include "app/quick_add_commands.hpp"
#include "app/setup.hpp"
#include "app/window_events.hpp"
#include "app/todo_editor_commands.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "credential_client/secure_commands.hpp"
#include "credential_client/signed_build.hpp"
#include "data_home/commands/data_home_commands.hpp"
#include "data_home/commands/migrate_data_directory.hpp"
#include "feedback_environment/feedback_environment.hpp"
#include "manifest/manifest.hpp"
#include "request_diagnostics/auth_outcome.hpp"
#include "request_diagnostics/diagnostics_commands.hpp"
#include "storage/load/snapshot_delivery.hpp"
#include "storage/save/save_snapshot_command.hpp"
#include "storage/snapshot/snapshot_document.hpp"

namespace velmora::app {
namespace {

namespace cc = credential_client;

commands::Result as_result(const cc::LoadAnswer& answer) {
  if (!answer) return std::unexpected(answer.error());
  if (!*answer) return commands::Json(nullptr);
  return commands::Json(**answer);
}

commands::Result as_result(const cc::DoneAnswer& answer) {
  if (!answer) return std::unexpected(answer.error());
  return commands::Json(nullptr);
}

// A save's reach into the application state: the account slot lives as long as the state it is in.
storage::save::SaveContext save_context(const std::shared_ptr<app_state::AppState>& state) {
  return {std::shared_ptr<storage::GuardedAccountSlot>(state, &state->account_slot()),
          [state] { return state->current_data_home(); }, state->app_data_folder()};
}

template <class T>
commands::Result as_result(std::expected<T, std::string> answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  return commands::Reply(std::move(*answer));
}

}  // namespace

void register_commands(commands::CommandTable& table) {
  using commands::Json;
  using commands::Result;
  using commands::Run;

  register_auth_http_request(table);
  register_feedback_http_request(table);

  table.add("client_runtime_info", Run::Sync, []() -> Result {
    return Json{{"version", std::string(manifest::kVersion)}, {"platform", "macos"}, {"arch", "x86_64"}};
  });

  // Diagnostics of the account service: the page's verdicts go into the log, the account events
  // come back out of it.
  namespace rd = request_diagnostics;
  table.add(
      "record_auth_result", Run::Sync,
      [](std::string trace_id, rd::AuthOutcome outcome, std::optional<std::uint16_t> status,
         std::shared_ptr<app_state::AppState> state) -> Result {
        rd::record_auth_result(state->current_data_home(), trace_id, outcome, status);
        return Json(nullptr);
      },
      commands::arg::String{"traceId"}, commands::arg::Record<rd::AuthOutcome>{"outcome", &rd::read_auth_outcome},
      commands::arg::Optional{commands::arg::U16{"status"}}, commands::arg::State<app_state::AppState>{"state"});
  register_get_auth_diagnostics(table);
  table.add(
      "get_account_verification_diagnostics", Run::Sync,
      [](std::optional<std::string> trace_prefix, std::shared_ptr<app_state::AppState> state,
         commands::CallingWindow window) -> Result {
        return rd::get_account_verification_diagnostics(state->current_data_home(), window.label, trace_prefix);
      },
      commands::arg::Optional{commands::arg::String{"tracePrefix"}}, commands::arg::State<app_state::AppState>{"state"},
      commands::arg::Window{});
  table.add(
      "get_feedback_environment", Run::Async,
      [](commands::CallingWindow window) -> Result { return feedback_environment::feedback_environment(window.label); },
      commands::arg::Window{});
  register_collapse_diagnostic_command(table);
  table.add(
      "export_auth_diagnostics", Run::Sync,
      [](std::string path, std::shared_ptr<app_state::AppState> state, commands::CallingWindow window) {
        return rd::export_auth_diagnostics(state->current_data_home(), window.label, path);
      },
      commands::arg::String{"path"}, commands::arg::State<app_state::AppState>{"state"}, commands::arg::Window{});
  register_desktop_service_commands(table);

  // The account's whole snapshot; the calling window decides whether protected notes are withheld.
  table.add(
      "load_snapshot", Run::Async,
      [](std::shared_ptr<app_state::AppState> state, commands::CallingWindow window) -> Result {
        return storage::load::load_snapshot_for_window(state->account_slot(), window.label);
      },
      commands::arg::State<app_state::AppState>{"state"}, commands::arg::Window{});

  // What setup found at start: how the previous run ended and the state of the data home's database.
  table.add(
      "get_startup_health", Run::Sync,
      [](std::shared_ptr<app_state::AppState> state) -> Result {
        return commands::Reply(app_state::startup_health_json(state->startup_health()));
      },
      commands::arg::State<app_state::AppState>{"state"});

  table.add(
      "consume_startup_force_reveal", Run::Sync,
      [](std::shared_ptr<app_lifecycle::StartupForceReveal> state) -> Result { return Json(state->consume()); },
      commands::arg::State<app_lifecycle::StartupForceReveal>{"state"});

  // The signed-in account's data space. The recording check reaches the bodies through the
  // services' seam until a recording service exists.
  using account_spaces::AccountSpaceServices;
  using AppState = app_state::AppState;
  table.add(
      "activate_account_data", Run::Sync,
      [](std::optional<std::string> qa_subject, std::shared_ptr<AppState> state,
         std::shared_ptr<AccountSpaceServices> services) -> Result {
        auto activation = account_spaces::activate_account_data(*state, *services, qa_subject,
                                                                &account_session::signed_in_account_id);
        if (!activation) return std::unexpected(std::move(activation.error()));
        return commands::Reply(account_spaces::activation_json(*activation));
      },
      commands::arg::Optional{commands::arg::String{"qaSubject"}}, commands::arg::State<AppState>{"state"},
      commands::arg::State<AccountSpaceServices>{"services"});
  table.add(
      "deactivate_account_data", Run::Sync,
      [](std::shared_ptr<AppState> state, std::shared_ptr<AccountSpaceServices> services, commands::AppHandle app) {
        // The page calls this when the user signs out: the native side stops acting for the account,
        // and no window goes on showing its data.
        account_session::clear_signed_in_account();
        close_account_windows(app);
        return account_spaces::deactivate_account_data(*state, *services);
      },
      commands::arg::State<AppState>{"state"}, commands::arg::State<AccountSpaceServices>{"services"},
      commands::arg::App{});
  table.add(
      "account_data_scope", Run::Sync,
      [](std::shared_ptr<AppState> state) -> Result { return as_result(account_spaces::account_data_scope(*state)); },
      commands::arg::State<AppState>{"state"});

  // The account's secrets: refresh token, account session, saved login passwords.
  using commands::arg::String;
  table.add("secure_store_refresh_token", Run::Sync, [](std::string token) -> Result {
    return as_result(cc::secure_store_refresh_token(cc::process_credential_client(), token));
  }, String{"token"});
  table.add("secure_load_refresh_token", Run::Sync, []() -> Result {
    return as_result(cc::secure_load_refresh_token(cc::process_credential_client()));
  });
  table.add("secure_delete_refresh_token", Run::Sync, []() -> Result {
    return as_result(cc::secure_delete_refresh_token(cc::process_credential_client()));
  });
  // The account session names the signed-in account: a stored or loaded session makes its
  // `userId` the native side's signed-in account.
  table.add("secure_store_account_session", Run::Sync, [](std::string session) -> Result {
    auto stored = cc::secure_store_account_session(cc::process_credential_client(), session);
    if (stored) account_session::adopt_session_account(session);
    return as_result(stored);
  }, String{"session"});
  table.add("secure_load_account_session", Run::Sync, []() -> Result {
    auto loaded = cc::secure_load_account_session(cc::process_credential_client());
    if (loaded && *loaded) account_session::adopt_session_account(**loaded);
    return as_result(loaded);
  });
  table.add("secure_delete_account_session", Run::Sync, []() -> Result {
    // Deleting the item does not sign anybody out: a sign-in that is kept only in memory deletes it
    // right after storing. Signing out goes through `deactivate_account_data`.
    return as_result(cc::secure_delete_account_session(cc::process_credential_client()));
  });
  table.add("secure_store_login_password", Run::Sync, [](std::string phone, std::string password) -> Result {
    return as_result(cc::secure_store_login_password(cc::process_credential_client(), phone, password));
  }, String{"phone"}, String{"password"});
  table.add("secure_load_login_password", Run::Sync, [](std::string phone) -> Result {
    return as_result(cc::secure_load_login_password(cc::process_credential_client(), phone));
  }, String{"phone"});
  table.add("secure_delete_login_password", Run::Sync, [](std::string phone) -> Result {
    return as_result(cc::secure_delete_login_password(cc::process_credential_client(), phone));
  }, String{"phone"});

  // The web UI's whole user data, written all or nothing into the signed-in account's database.
  // Saves take effect in the order they were sent, so an earlier document never lands last.
  table.add_in_arrival_order(
      "save_snapshot",
      [](storage::snapshot::AppSnapshot snapshot, std::shared_ptr<app_state::AppState> state, commands::AppHandle app) {
        return storage::save::save_snapshot(std::move(snapshot), save_context(state), app);
      },
      commands::arg::Record<storage::snapshot::AppSnapshot>{"snapshot", &storage::snapshot::deserialize_app_snapshot},
      commands::arg::State<app_state::AppState>{"state"}, commands::arg::App{});

  // Where the user data lives, and moving it while the program runs.
  namespace dhc = data_home_commands;
  register_external_url_command(table);
  table.add(
      "data_directory", Run::Sync,
      [](std::shared_ptr<AppState> state) -> Result { return Json(dhc::data_directory(*state)); },
      commands::arg::State<AppState>{"state"});
  table.add(
      "plan_data_home_directory", Run::Sync,
      [](std::string parent_directory, std::shared_ptr<AppState> state) -> Result {
        return as_result(dhc::plan_data_home_directory(*state, parent_directory));
      },
      String{"parentDirectory"}, commands::arg::State<AppState>{"state"});
  table.add(
      "migrate_data_directory", Run::Sync,
      [](std::string parent_directory, std::shared_ptr<AppState> state,
         std::shared_ptr<AccountSpaceServices> services) -> Result {
        // No privacy status is sent yet: the privacy lock has no native side to ask.
        return as_result(dhc::migrate_data_directory({*state, *services, {}}, parent_directory));
      },
      String{"parentDirectory"}, commands::arg::State<AppState>{"state"},
      commands::arg::State<AccountSpaceServices>{"services"});
  table.add(
      "open_data_directory", Run::Sync,
      [](std::shared_ptr<AppState> state) { return dhc::open_data_directory(*state); },
      commands::arg::State<AppState>{"state"});
  register_quick_add_commands(table);

  register_todo_editor_commands(table);
  register_export_and_calendar_commands(table);

  // The support bundle, written into the signed-in account's data space.
  table.add(
      "export_diagnostics", Run::Sync,
      [](std::shared_ptr<AppState> state) -> Result {
        return as_result(rd::export_diagnostics(state->account_slot(), state->current_data_home()));
      },
      commands::arg::State<AppState>{"state"});

  register_export_activity_command(table);
  register_login_and_tray_commands(table);
  register_lifecycle_commands(table);
}

}  // namespace velmora::app
