#include "directives.hpp"

#include <utility>

#include "account_session/account_session.hpp"
#include "account_session/closed_account.hpp"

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
// sign-in. Nothing is mounted: the page (or the test) then calls `activate_account_data`, which
// mounts the account's data space exactly as in the program.
std::expected<Json, std::string> sign_in(const Json& line, HarnessContext&) {
  auto id = line.find("accountId");
  if (id == line.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return std::unexpected(std::string("sign_in needs a non-empty text accountId"));
  }
  account_session::set_signed_in_account(id->get<std::string>());
  return Json(nullptr);
}

// {"harness":"closed_account"}: the record of a confirmed account closure, without consuming it:
// {"accountId", "ageMs"}, or null when there is none.
std::expected<Json, std::string> closed_account(const Json&, HarnessContext&) {
  auto access = account_session::lock_closed_account_state();
  if (!access) return std::unexpected(access.error());
  const auto& record = access->record();
  if (!record) return Json(nullptr);
  const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(account_session::MonotonicClock::now() -
                                                                         record->confirmed_at);
  return Json{{"accountId", record->account_id}, {"ageMs", age.count()}};
}

}  // namespace

DirectiveTable standard_directives() {
  DirectiveTable table;
  table.add("sign_in", &sign_in);
  table.add("closed_account", &closed_account);
  return table;
}

}  // namespace velmora::harness
