// What the panel's dock and surface commands work with: the application handle (shell, managed
// states), the docking engine (one per process: the window policy, the scale, the sessions, the
// interactive region) and the main window's surface state (its fade and the activation road's
// hooks).
//
// Threading: a bundle of references, valid as long as the application; any thread.
#pragma once

#include <functional>
#include <memory>

#include "app_state/window_policy.hpp"
#include "commands/app_handle.hpp"
#include "panel/docking/docking_engine.hpp"
#include "panel/surface/window_fade.hpp"
#include "platform/shell.hpp"

namespace velmora::panel::surface {

// The main window's surface state, one per process.
struct MainSurface {
  std::shared_ptr<FadeState> fade = std::make_shared<FadeState>();
  // Makes the tray icon visible again after an activation (set by setup; the tray's own module
  // builds it). Not called while the lifecycle holds the tray off.
  std::function<void()> show_tray_icon;
};

struct SurfaceContext {
  commands::AppHandle app;
  DockingEngine& engine;
  MainSurface& surface;

  platform::Shell& shell() const { return *app.shell; }
  app_state::WindowPolicy& policy() const { return engine.policy(); }
};

}  // namespace velmora::panel::surface
