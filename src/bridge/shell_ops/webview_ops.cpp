// The web-view operations. Each window holds one web view of the same label, filling its content
// area: "get_all_webviews" answers [{label, windowLabel}], "webview_position" and "webview_size"
// {label?} its place in the window in physical pixels, "toggle_devtools" {label?} opens or closes
// the page's inspector where one is available (elsewhere it does nothing).
#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/screen_json.hpp"
#include "bridge/shell_ops/shell_access.hpp"

namespace velmora::bridge::shell_ops {
namespace {

// The bounds of the view and the scale factor of its window, through `reply`.
template <class Reply>
Result with_bounds(const AppHandle& app, const std::string& label, Reply reply) {
  auto views = shell_part<platform::WebViews>(app);
  if (!views) return std::unexpected(views.error());
  auto bounds = (*views)->webview_bounds(label);
  if (!bounds) return std::unexpected(bounds.error());
  auto windows = shell_part<platform::Windows>(app);
  if (!windows) return std::unexpected(windows.error());
  auto state = (*windows)->window_state(label);
  if (!state) return std::unexpected(state.error());
  return reply(*bounds, state->scale_factor);
}

}  // namespace

void add_webview_operations(commands::CommandTable& table) {
  const auto label = arg::Optional{arg::String{"label"}};

  table.add("plugin:webview|get_all_webviews", Run::Sync, [](AppHandle app) -> Result {
    auto windows = shell_part<platform::Windows>(app);
    if (!windows) return std::unexpected(windows.error());
    Json views = Json::array();
    for (const auto& window : (*windows)->window_labels()) views.push_back({{"label", window}, {"windowLabel", window}});
    return views;
  }, arg::App{});

  table.add(
      "plugin:webview|webview_position", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> Result {
        return with_bounds(app, target_of(target, caller),
                           [](const platform::Rect& r, double scale) { return physical_position(r.position, scale); });
      },
      label, arg::Window{}, arg::App{});

  table.add(
      "plugin:webview|webview_size", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> Result {
        return with_bounds(app, target_of(target, caller),
                           [](const platform::Rect& r, double scale) { return physical_size(r.size, scale); });
      },
      label, arg::Window{}, arg::App{});

  table.add(
      "plugin:webview|toggle_devtools", Run::Sync,
      [](std::optional<std::string> target, CallingWindow caller, AppHandle app) -> VoidResult {
        auto views = shell_part<platform::WebViews>(app);
        if (!views) return std::unexpected(views.error());
        return (*views)->toggle_devtools(target_of(target, caller));
      },
      label, arg::Window{}, arg::App{});
}

}  // namespace velmora::bridge::shell_ops
