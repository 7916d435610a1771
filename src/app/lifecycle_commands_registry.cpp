#include "app/lifecycle_commands_registry.hpp"

#include <memory>
#include <string>

#include "app_lifecycle/lifecycle.hpp"
#include "app_lifecycle/lifecycle_commands.hpp"
#include "app_lifecycle/quit.hpp"

namespace velmora::app {

void register_lifecycle_commands(commands::CommandTable& table) {
  using app_lifecycle::Lifecycle;
  using commands::Json;
  using commands::Result;
  using commands::Run;
  namespace arg = commands::arg;
  namespace life = app_lifecycle;

  // Asked by the main window's page once it has saved; the recording guard reads the recording
  // service's phase, which stays idle until voice memos exist.
  table.add(
      "exit_app", Run::Async,
      [](commands::CallingWindow window, commands::AppHandle app) { return life::exit_app(app, window.label); },
      arg::Window{}, arg::App{});

  table.add(
      "main_lifecycle_heartbeat", Run::Sync,
      [](bool dirty, bool confirmation, commands::CallingWindow window, std::shared_ptr<Lifecycle> state) {
        return life::main_lifecycle_heartbeat(*state, window.label, dirty, confirmation);
      },
      arg::Boolean{"dirty"}, arg::Boolean{"confirmation"}, arg::Window{}, arg::State<Lifecycle>{"state"});
  table.add(
      "acknowledge_main_activation", Run::Sync,
      [](std::uint64_t id, commands::CallingWindow window, std::shared_ptr<Lifecycle> state, commands::AppHandle app) {
        const bool shown = window.label == "main" && life::is_window_shown(app, "main");
        return life::acknowledge_main_activation(*state, window.label, id, shown);
      },
      arg::U64{"id"}, arg::Window{}, arg::State<Lifecycle>{"state"}, arg::App{});
  table.add(
      "cancel_native_quit", Run::Sync,
      [](commands::CallingWindow window, std::shared_ptr<Lifecycle> state) {
        return life::cancel_native_quit(*state, window.label);
      },
      arg::Window{}, arg::State<Lifecycle>{"state"});
  table.add(
      "main_lifecycle_problem", Run::Sync,
      [](std::string stage, commands::CallingWindow window, std::shared_ptr<Lifecycle> state) {
        return life::main_lifecycle_problem(*state, window.label, stage);
      },
      arg::String{"stage"}, arg::Window{}, arg::State<Lifecycle>{"state"});
  table.add(
      "recover_application", Run::Sync,
      [](std::string action, commands::CallingWindow window, commands::AppHandle app) {
        return life::recover_application(app, window.label, action);
      },
      arg::String{"action"}, arg::Window{}, arg::App{});
  table.add(
      "confirm_unsaved_exit", Run::Async,
      [](commands::CallingWindow window, commands::AppHandle app) -> Result {
        auto answer = life::confirm_unsaved_exit(app, window.label);
        if (!answer) return std::unexpected(std::move(answer.error()));
        return Json(*answer);
      },
      arg::Window{}, arg::App{});
}

}  // namespace velmora::app
