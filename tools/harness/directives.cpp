#include "directives.hpp"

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

DirectiveTable standard_directives() {
  // No directive yet: the first ones arrive with the account features.
  return DirectiveTable{};
}

}  // namespace velmora::harness
