/*
 * Rejects a wrong caller or a bad record on the calling thread, so that just one step, the
 * presenter's, needs the main thread. Two results come back: whether that step ran in time, and
 * what it answered.
 */
#include "panel/rail_preview/update_command.hpp"

#include <utility>

namespace velmora::panel::rail_preview {

std::expected<void, std::string> update_rail_width_preview(platform::Shell& shell, std::shared_ptr<PreviewPresenter> presenter,
                                                           std::string_view caller,
                                                           const std::optional<RailWidthPreview>& preview) {
  if (caller != "main") return std::unexpected(std::string(kNotMainPanelText));
  std::optional<std::string> text;
  // No preview means nothing to check: the presenter then gets an empty optional.
  if (preview) {
    if (auto fits = check_rail_width_preview(*preview); !fits) return fits;
    text = rail_width_preview_text(*preview);
    if (text->find('\0') != std::string::npos) return std::unexpected(std::string(kInvalidPreviewContentText));
  }

  // The work may still run after a time-out, so it owns what it touches.
  auto outcome = std::make_shared<platform::Status>();
  auto ran = shell.run_on_main([&shell, presenter = std::move(presenter), text = std::move(text), outcome] {
    if (!shell.window_exists("main")) {
      *outcome = std::unexpected(std::string(platform::kNativeWindowClosedText));
      return;
    }
    *outcome = presenter->present(text);
  });
  // The runner's failure comes first, because after a time-out the work may not have written its
  // outcome yet.
  if (!ran) return ran;
  return *outcome;
}

}  // namespace velmora::panel::rail_preview
