/*
 * Binds the to-do editor's command names to the functions in secondary_windows that do the work.
 * Each entry lists its argument readers in the order of its lambda's parameters. Entries that act
 * on the window take a context gathered by `Editor`, while the others read just the one managed
 * state they use. Showing is the only entry registered as Async.
 */
#include "app/todo_editor_commands.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_lifecycle/lifecycle.hpp"
#include "diagnostics/log.hpp"
#include "panel/docking/docking_engine.hpp"
#include "platform/shell.hpp"
#include "secondary_windows/todo_editor.hpp"

namespace velmora::app {
namespace {

using commands::Json;
using commands::Result;
using commands::Run;
using commands::VoidResult;
namespace arg = commands::arg;
namespace sw = secondary_windows;

// Through the log writer's queue: the command thread never waits for the log file.
sw::EditorLog log_into(std::shared_ptr<app_lifecycle::Lifecycle> lifecycle) {
  // The closure shares ownership of the Lifecycle, so the log sender stays valid for as long as
  // the returned function is kept.
  return [lifecycle = std::move(lifecycle)](std::string_view event) {
    diagnostics::queue_log_event(lifecycle->log, event, Json::object());
  };
}

// The shell, the window policy (held by the docking engine) and the log.
struct Editor {
  using value_type = sw::TodoEditorContext;
  // The checks run in a fixed order, engine, Lifecycle, shell, and the first one that fails
  // supplies the error text. The shell test has to come before the context is built, because that
  // dereferences the pointer.
  std::expected<value_type, std::string> read(const commands::ArgumentContext& ctx) const {
    auto engine = arg::State<panel::DockingEngine>{"state"}.read(ctx);
    if (!engine) return std::unexpected(std::move(engine.error()));
    auto state = arg::State<app_lifecycle::Lifecycle>{"appState"}.read(ctx);
    if (!state) return std::unexpected(std::move(state.error()));
    if (ctx.app.shell == nullptr) return std::unexpected(std::string(sw::kMainMissingText));
    // Managed states and the shell live as long as the application.
    return sw::TodoEditorContext{*ctx.app.shell, (*engine)->policy(), log_into(std::move(*state))};
  }
};

}  // namespace

void register_todo_editor_commands(commands::CommandTable& table) {
  table.add(
      "show_todo_editor", Run::Async,
      [](sw::TodoEditorContext editor, std::string payload) { return sw::show_todo_editor(editor, payload); },
      Editor{}, arg::String{"payloadJson"});
  table.add(
      "update_todo_editor", Run::Sync,
      [](sw::TodoEditorContext editor, std::string payload) { return sw::update_todo_editor(editor, payload); },
      Editor{}, arg::String{"payloadJson"});
  // Reads the engine directly instead of through `Editor`, so a missing shell or Lifecycle does
  // not make it fail.
  table.add(
      "get_todo_editor_payload", Run::Sync,
      [](std::shared_ptr<panel::DockingEngine> engine) -> Result { return sw::get_todo_editor_payload(engine->policy()); },
      arg::State<panel::DockingEngine>{"state"});
  // Needs the Lifecycle alone, for its log, so a stage can be recorded without a shell.
  table.add(
      "record_todo_editor_stage", Run::Sync,
      [](std::string stage, std::shared_ptr<app_lifecycle::Lifecycle> lifecycle) -> VoidResult {
        return sw::record_todo_editor_stage(log_into(std::move(lifecycle)), stage);
      },
      arg::String{"stage"}, arg::State<app_lifecycle::Lifecycle>{"state"});
  // An omitted `keepMainOpen` counts as false.
  table.add(
      "hide_todo_editor", Run::Sync,
      [](sw::TodoEditorContext editor, std::optional<bool> keep_main_open) {
        return sw::hide_todo_editor(editor, keep_main_open.value_or(false));
      },
      Editor{}, arg::Optional{arg::Boolean{"keepMainOpen"}});
  // Changes the policy only and reports success whenever the engine was found.
  table.add(
      "release_todo_editor_close_grace", Run::Sync,
      [](std::shared_ptr<panel::DockingEngine> engine) -> VoidResult {
        sw::release_todo_editor_close_grace(engine->policy());
        return {};
      },
      arg::State<panel::DockingEngine>{"state"});
}

}  // namespace velmora::app
