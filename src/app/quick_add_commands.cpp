#include "app/quick_add_commands.hpp"

#include <string>
#include <utility>

#include "secondary_windows/quick_add.hpp"

namespace velmora::app {
namespace {

using commands::Json;
using commands::Result;
using commands::Run;
namespace arg = commands::arg;

Result done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Json(nullptr);
}

}  // namespace

void register_quick_add_commands(commands::CommandTable& table) {
  table.add("show_quick_add", Run::Async, [](commands::AppHandle app) -> Result {
    return done(secondary_windows::open_quick_add_window(app));
  }, arg::App{});
  table.add(
      "quick_add_ready", Run::Sync,
      [](commands::CallingWindow caller, commands::AppHandle app) -> Result {
        return done(secondary_windows::quick_add_ready(app, caller.label));
      },
      arg::Window{}, arg::App{});
  table.add(
      "hide_quick_add", Run::Sync,
      [](commands::CallingWindow caller, commands::AppHandle app) -> Result {
        return done(secondary_windows::hide_quick_add(app, caller.label));
      },
      arg::Window{}, arg::App{});
}

}  // namespace velmora::app
