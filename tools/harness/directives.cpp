#include "directives.hpp"

#include <utility>

#include "account_session/account_session.hpp"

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

}  // namespace

DirectiveTable standard_directives() {
  DirectiveTable table;
  table.add("sign_in", &sign_in);
  return table;
}

}  // namespace velmora::harness
