#include "app/panel_commands_registry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_state/app_state.hpp"
#include "diagnostics/log.hpp"
#include "panel/surface/dock_commands.hpp"
#include "panel/surface/main_surface.hpp"
#include "panel/surface/native_status.hpp"
#include "panel/surface/panel_diagnostics.hpp"
#include "platform/shell.hpp"

namespace velmora::app {
namespace {

using commands::Json;
using commands::Reply;
using commands::Result;
using commands::Run;
using commands::VoidResult;
namespace arg = commands::arg;
namespace ps = panel::surface;

// The docking engine (it holds the window policy) and the main window's surface state.
struct Surface {
  using value_type = ps::SurfaceContext;
  std::expected<value_type, std::string> read(const commands::ArgumentContext& ctx) const {
    auto engine = arg::State<panel::DockingEngine>{"policy"}.read(ctx);
    if (!engine) return std::unexpected(std::move(engine.error()));
    auto surface = arg::State<ps::MainSurface>{"surface"}.read(ctx);
    if (!surface) return std::unexpected(std::move(surface.error()));
    // Managed states live as long as the application.
    return ps::SurfaceContext{ctx.app, **engine, **surface};
  }
};

template <class T>
Result as_result(std::expected<T, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Reply(std::move(*outcome));
}

std::expected<ps::FrontendState, std::string> read_frontend_state(const Json& value) {
  return ps::read_frontend_state(value);
}

}  // namespace

void register_collapse_diagnostic_command(commands::CommandTable& table) {
  // Read and checked, never recorded: the page does not send it.
  table.add(
      "record_frontend_collapse_diagnostic", Run::Sync,
      [](commands::CallingWindow window, const ps::FrontendState&) -> Result {
        return std::unexpected(ps::frontend_collapse_refusal(window.label));
      },
      arg::Window{}, arg::Record<ps::FrontendState>{"state", &read_frontend_state});
}

void register_main_surface_commands(commands::CommandTable& table) {
  table.add("focus_main", Run::Sync, [](ps::SurfaceContext s) { return ps::focus_main_window(s); }, Surface{});
  table.add("show_login_window", Run::Sync, [](ps::SurfaceContext s) { return ps::show_login_window(s); }, Surface{});
  table.add(
      "configure_account_surface", Run::Sync,
      [](bool login_required, ps::SurfaceContext s) -> VoidResult {
        ps::configure_account_surface(s, login_required);
        return {};
      },
      arg::Boolean{"loginRequired"}, Surface{});
  table.add("show_main_window", Run::Sync, [](ps::SurfaceContext s) { return ps::show_main_window(s); }, Surface{});
  table.add(
      "prepare_main_for_startup", Run::Sync,
      [](bool force_reveal, ps::SurfaceContext s) { return as_result(ps::prepare_main_for_startup(s, force_reveal)); },
      arg::Boolean{"forceReveal"}, Surface{});
  table.add(
      "show_main_after_startup", Run::Sync,
      [](ps::SurfaceContext s) { return as_result(ps::show_main_after_startup(s)); }, Surface{});
  table.add(
      "prepare_main_after_login", Run::Sync,
      [](double width, double height, ps::SurfaceContext s) { return ps::prepare_main_after_login(s, width, height); },
      arg::Number{"width"}, arg::Number{"height"}, Surface{});
  table.add("show_main_after_login", Run::Sync, [](ps::SurfaceContext s) { return ps::show_main_after_login(s); },
            Surface{});
  table.add(
      "minimize_login_window", Run::Sync,
      [](commands::AppHandle app) -> VoidResult {
        if (app.shell == nullptr) return std::unexpected(std::string(ps::kMainMissingText));
        return ps::minimize_login_window(*app.shell);
      },
      arg::App{});
  table.add(
      "hide_main", Run::Sync,
      [](std::optional<bool> animate, ps::SurfaceContext s) { return ps::hide_main(s, animate); },
      arg::Optional{arg::Boolean{"animate"}}, Surface{});
  table.add(
      "set_desktop_layer", Run::Sync,
      [](bool enabled, ps::SurfaceContext s) { return as_result(ps::set_desktop_layer(s, enabled)); },
      arg::Boolean{"enabled"}, Surface{});
  table.add(
      "ensure_widget_visible", Run::Sync,
      [](std::string label, ps::SurfaceContext s) { return ps::ensure_widget_visible(s, label); }, arg::String{"label"},
      Surface{});
  table.add(
      "widget_metrics", Run::Sync,
      [](std::string label, ps::SurfaceContext s) { return as_result(ps::widget_metrics(s, label)); },
      arg::String{"label"}, Surface{});
}

void register_rail_geometry_command(commands::CommandTable& table) {
  table.add(
      "record_rail_geometry", Run::Sync,
      [](std::string label, double rail_left, double rail_width, double viewport_width, double viewport_height,
         double viewport_scale, std::shared_ptr<app_state::AppState> state, commands::AppHandle app) -> Result {
        auto context = ps::rail_geometry_context(
            {label, rail_left, rail_width, viewport_width, viewport_height, viewport_scale});
        if (!context) return std::unexpected(std::move(context.error()));
        if (app.shell == nullptr || !app.shell->window_exists(label)) {
          return std::unexpected(platform::window_missing_text(label));
        }
        diagnostics::write_log_line(state->current_data_home(), ps::kRailGeometryEvent, std::move(*context));
        return Json(nullptr);
      },
      arg::String{"label"}, arg::Number{"railLeft"}, arg::Number{"railWidth"}, arg::Number{"viewportWidth"},
      arg::Number{"viewportHeight"}, arg::Number{"viewportScale"}, arg::State<app_state::AppState>{"state"},
      arg::App{});
}

void register_dock_commands(commands::CommandTable& table) {
  table.add(
      "auto_collapse_window", Run::Sync,
      [](std::string label, bool enabled, ps::SurfaceContext s) {
        return as_result(ps::auto_collapse_window(s, label, enabled));
      },
      arg::String{"label"}, arg::Boolean{"enabled"}, Surface{});
  table.add(
      "snap_collapsed_window", Run::Sync,
      [](std::string label, ps::SurfaceContext s) { return ps::snap_collapsed_window(s, label); },
      arg::String{"label"}, Surface{});
  table.add(
      "dock_window", Run::Sync,
      [](std::string label, bool expanded, double width, double height, std::optional<std::int32_t> top_rail_left,
         std::optional<bool> reveal_window, std::optional<bool> resize_side_rail, ps::SurfaceContext s) {
        return as_result(ps::dock_window(
            s, {std::move(label), expanded, width, height, top_rail_left, reveal_window, resize_side_rail}));
      },
      arg::String{"label"}, arg::Boolean{"expanded"}, arg::Number{"width"}, arg::Number{"height"},
      arg::Optional{arg::I32{"topRailLeft"}}, arg::Optional{arg::Boolean{"revealWindow"}},
      arg::Optional{arg::Boolean{"resizeSideRail"}}, Surface{});
  table.add(
      "configure_window_policy", Run::Sync,
      [](bool enabled, double expanded_width, std::optional<bool> suspended, std::optional<bool> transitioning,
         std::optional<bool> pause_edge_fullscreen, std::optional<bool> webview_side_rail_collapse,
         std::optional<std::string> dock_mode, std::optional<double> ui_scale_percent,
         std::optional<std::int64_t> side_rail_width, std::shared_ptr<panel::DockingEngine> engine) -> VoidResult {
        ps::configure_window_policy(engine->policy(), engine->scale,
                                    {enabled, expanded_width, suspended, transitioning, pause_edge_fullscreen,
                                     webview_side_rail_collapse, std::move(dock_mode), ui_scale_percent,
                                     side_rail_width},
                                    engine->now_ms());
        return {};
      },
      arg::Boolean{"enabled"}, arg::Number{"expandedWidth"}, arg::Optional{arg::Boolean{"suspended"}},
      arg::Optional{arg::Boolean{"transitioning"}}, arg::Optional{arg::Boolean{"pauseEdgeFullscreen"}},
      arg::Optional{arg::Boolean{"webviewSideRailCollapse"}}, arg::Optional{arg::String{"dockMode"}},
      arg::Optional{arg::Number{"uiScalePercent"}}, arg::Optional{arg::I64{"sideRailWidth"}},
      arg::State<panel::DockingEngine>{"policy"});
}

}  // namespace velmora::app
