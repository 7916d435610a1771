// The command of the rail-width preview overlay.
#include <optional>
#include <string>
#include <utility>

#include "app/setup.hpp"
#include "panel/rail_preview/update_command.hpp"
#include "platform/shell.hpp"

namespace velmora::app {

void register_rail_width_preview_command(commands::CommandTable& table) {
  namespace rp = panel::rail_preview;
  table.add(
      "update_rail_width_preview", commands::Run::Async,
      [](std::optional<rp::RailWidthPreview> preview, std::shared_ptr<rp::PreviewPresenter> presenter,
         commands::CallingWindow window, commands::AppHandle app) -> commands::Result {
        auto updated = rp::update_rail_width_preview(*app.shell, std::move(presenter), window.label, preview);
        if (!updated) return std::unexpected(std::move(updated.error()));
        return commands::Json(nullptr);
      },
      commands::arg::Optional{commands::arg::Record<rp::RailWidthPreview>{"preview", &rp::read_rail_width_preview}},
      commands::arg::State<rp::PreviewPresenter>{"state"}, commands::arg::Window{}, commands::arg::App{});
}

}  // namespace velmora::app
