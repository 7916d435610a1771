#include "directives.hpp"

#include <filesystem>
#include <memory>
#include <utility>

#include "account_session/account_session.hpp"
#include "app_state/app_state.hpp"
#include "commands/state_registry.hpp"
#include "platform/secret_service/secret_service_keychain.hpp"
#include "storage/database/open_database.hpp"
#include "storage/database/profile_id.hpp"
#include "storage/database/store_access.hpp"

namespace velmora::harness {

void DirectiveTable::add(std::string name, Directive directive) {
  directives_.insert_or_assign(std::move(name), std::move(directive));
}

std::expected<Json, std::string> DirectiveTable::run(std::string_view name, const Json& line,
                                                     HarnessContext& context) const {
  auto it = directives_.find(name);
  if (it == directives_.end()) return std::unexpected("unknown harness directive: " + std::string(name));
  try {
    return it->second(line, context);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("harness directive failed: ") + e.what());
  }
}

namespace {

// {"harness":"sign_in","accountId":"<id>"}: <id> becomes the signed-in account, as after a real
// sign-in, and its data space (`profiles/<profile id>` of the data home) is opened and mounted in
// the account slot, replacing whatever was mounted. The keychain is the desktop's, as in the
// program; opening touches it only to finish a pending backup restore.
std::expected<Json, std::string> sign_in(const Json& line, HarnessContext& context) {
  auto id = line.find("accountId");
  if (id == line.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return std::unexpected(std::string("sign_in needs a non-empty text accountId"));
  }
  auto state = context.app.states ? context.app.states->get<app_state::AppState>() : nullptr;
  if (!state) return std::unexpected(std::string("sign_in: the application state is not managed"));

  const std::string account_id = id->get<std::string>();
  const std::string scope = storage::profile_id(account_id);
  const std::filesystem::path folder = state->current_data_home() / "profiles" / scope;
  platform::secret_service::SecretServiceKeychain keychain;
  auto store = storage::open_database(folder, keychain);
  if (!store) return std::unexpected(storage::storage_error_message(store.error()));

  auto slot = storage::lock_store(*state);
  if (!slot) return std::unexpected(std::move(slot.error()));
  (*slot)->store = std::move(*store);
  (*slot)->folder = folder;
  (*slot)->scope = scope;
  account_session::set_signed_in_account(account_id);
  return Json(nullptr);
}

}  // namespace

DirectiveTable standard_directives() {
  DirectiveTable table;
  table.add("sign_in", &sign_in);
  return table;
}

}  // namespace velmora::harness
