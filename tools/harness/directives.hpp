// Harness directives: lines {"harness":"<name>", ...} that act on the harness itself (set up a
// signed-in account, ...) instead of calling a command. Each is answered by exactly one line
// {"harness":"<name>","ok":<value>} or {"harness":"<name>","error":"<text>"}; a name without a
// directive gets an error. Directives run on the input thread, one at a time, in input order.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/app_handle.hpp"

namespace velmora::platform::fake {
class FakeShell;
class FakeNotificationDelivery;
}

namespace velmora::harness {

using Json = nlohmann::json;

struct HarnessContext {
  commands::AppHandle app;
  platform::fake::FakeShell& shell;
  platform::fake::FakeNotificationDelivery* notification_delivery = nullptr;
};

using Directive = std::function<std::expected<Json, std::string>(const Json& line, HarnessContext& context)>;

class DirectiveTable {
 public:
  void add(std::string name, Directive directive);
  std::expected<Json, std::string> run(std::string_view name, const Json& line, HarnessContext& context) const;

 private:
  std::map<std::string, Directive, std::less<>> directives_;
};

// Every directive the harness knows.
DirectiveTable standard_directives();

}  // namespace velmora::harness
