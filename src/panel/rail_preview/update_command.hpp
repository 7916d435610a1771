// The body of the command `update_rail_width_preview`: only the main panel may preview, the
// record is checked before any window changes, then it travels as JSON text to the main thread,
// where the presenter shows, moves or closes the overlay.
//
// Threading: any thread; waits for the main thread at most the runner's time
// ("macOS 窗口操作超时").
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "panel/rail_preview/preview_presenter.hpp"
#include "panel/rail_preview/preview_record.hpp"
#include "platform/shell.hpp"

namespace velmora::panel::rail_preview {

// Fails with "仅主面板可预览页签宽度" for any caller but "main" (before the record is looked at),
// "无效的页签预览" for a record beyond the limits, "无效的预览内容" when its text holds a NUL
// character, "原生窗口已关闭" when the main window is gone, or the runner's time-out text.
std::expected<void, std::string> update_rail_width_preview(platform::Shell& shell, std::shared_ptr<PreviewPresenter> presenter,
                                                           std::string_view caller,
                                                           const std::optional<RailWidthPreview>& preview);

}  // namespace velmora::panel::rail_preview
