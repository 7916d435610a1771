// The main window's two forms and how it comes and goes: the sign-in form (a centred normal
// window), the signed-in panel (docked at an edge), shown, focused and hidden, with its window
// layer and fade. Every command answers "主窗口不存在" when there is no window "main", and
// "原生窗口已关闭" when it disappears while the command runs.
//
// Threading: any thread (the command thread); window work runs on the main thread through the
// runner, at most 5 s ("macOS 窗口操作超时").
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "panel/surface/surface_context.hpp"

namespace velmora::panel::surface {

using Done = std::expected<void, std::string>;

inline constexpr double kLoginWidth = 460;
inline constexpr double kLoginHeight = 680;
inline constexpr double kShownPanelWidth = 480;
inline constexpr std::uint64_t kFocusHoldMs = 4000;

// The page says which form the window shows; replays an activation that arrived before.
void configure_account_surface(const SurfaceContext& context, bool login_required);
Done show_login_window(const SurfaceContext& context);
Done minimize_login_window(platform::Shell& shell);
// False when the panel starts hidden to the taskbar.
std::expected<bool, std::string> prepare_main_for_startup(const SurfaceContext& context, bool force_reveal);
// False when the panel stays hidden or collapsed.
std::expected<bool, std::string> show_main_after_startup(const SurfaceContext& context);
Done prepare_main_after_login(const SurfaceContext& context, double width, double height);
Done show_main_after_login(const SurfaceContext& context);
Done show_main_window(const SurfaceContext& context);
// `focus_main`: reveals, expands and focuses the panel, and tells the page.
Done focus_main_window(const SurfaceContext& context);
Done hide_main(const SurfaceContext& context, std::optional<bool> animate);
// The flag applied; while hidden to the taskbar only recorded, applied at the next show.
std::expected<bool, std::string> set_desktop_layer(const SurfaceContext& context, bool enabled);

// Places the window of `label` centred on the work area under the pointer (else on its own
// screen), at most as large as that area, floating or not; shown and focused when `show`.
Done center_window_on_screen(const SurfaceContext& context, std::string_view label, double width, double height,
                             bool floating, bool show);
// Brings the main window back (de-minimised, faded in, onto a screen) and focuses it.
Done reveal_main_window(const SurfaceContext& context);
// The activation's main-thread restore: true when the main window ended visible for the surface
// it was restored for.
std::expected<bool, std::string> restore_main_window(const SurfaceContext& context);

}  // namespace velmora::panel::surface
