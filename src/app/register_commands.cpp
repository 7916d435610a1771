#include <memory>

#include "app/setup.hpp"
#include "app_lifecycle/startup_force_reveal.hpp"
#include "manifest/manifest.hpp"

namespace velmora::app {

void register_commands(commands::CommandTable& table) {
  using commands::Json;
  using commands::Result;
  using commands::Run;

  table.add("client_runtime_info", Run::Sync, []() -> Result {
    return Json{{"version", std::string(manifest::kVersion)}, {"platform", "macos"}, {"arch", "x86_64"}};
  });

  table.add(
      "consume_startup_force_reveal", Run::Sync,
      [](std::shared_ptr<app_lifecycle::StartupForceReveal> state) -> Result { return Json(state->consume()); },
      commands::arg::State<app_lifecycle::StartupForceReveal>{"state"});
}

}  // namespace velmora::app
