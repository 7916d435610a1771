#include <memory>

#include "app/setup.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "app_state/app_state.hpp"
#include "credential_client/secure_commands.hpp"
#include "credential_client/signed_build.hpp"
#include "manifest/manifest.hpp"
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

}  // namespace

void register_commands(commands::CommandTable& table) {
  using commands::Json;
  using commands::Result;
  using commands::Run;

  table.add("client_runtime_info", Run::Sync, []() -> Result {
    return Json{{"version", std::string(manifest::kVersion)}, {"platform", "macos"}, {"arch", "x86_64"}};
  });

  // The account's whole snapshot; the calling window decides whether protected notes are withheld.
  table.add(
      "load_snapshot", Run::Async,
      [](std::shared_ptr<app_state::AppState> state, commands::CallingWindow window) -> Result {
        return storage::load::load_snapshot_for_window(*state, window.label);
      },
      commands::arg::State<app_state::AppState>{"state"}, commands::arg::Window{});

  table.add(
      "consume_startup_force_reveal", Run::Sync,
      [](std::shared_ptr<app_lifecycle::StartupForceReveal> state) -> Result { return Json(state->consume()); },
      commands::arg::State<app_lifecycle::StartupForceReveal>{"state"});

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
  table.add("secure_store_account_session", Run::Sync, [](std::string session) -> Result {
    return as_result(cc::secure_store_account_session(cc::process_credential_client(), session));
  }, String{"session"});
  table.add("secure_load_account_session", Run::Sync, []() -> Result {
    return as_result(cc::secure_load_account_session(cc::process_credential_client()));
  });
  table.add("secure_delete_account_session", Run::Sync, []() -> Result {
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
  table.add("save_snapshot", Run::Async, &storage::save::save_snapshot,
            commands::arg::Record<storage::snapshot::AppSnapshot>{"snapshot", &storage::snapshot::deserialize_app_snapshot},
            commands::arg::State<app_state::AppState>{"state"}, commands::arg::App{});
}

}  // namespace velmora::app
