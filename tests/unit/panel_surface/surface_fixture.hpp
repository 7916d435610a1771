// A fake desktop with one screen (a 24-point panel along its top), the window "main", the window
// policy with its docking engine, and the main window's surface state, managed as setup manages
// them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/state_registry.hpp"
#include "panel/surface/surface_context.hpp"
#include "platform/fake/fake_shell.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::panel::surface::testing {

inline const platform::Rect kScreen{{0, 0}, {1280, 800}};
inline const platform::Rect kWorkArea{{0, 24}, {1280, 776}};

class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() {
    shell_.set_monitors({platform::Monitor{"fake-0", kScreen, kWorkArea, 1, true}});
    platform::WindowOptions main;
    main.label = "main";
    main.size = {500, 680};
    main.position = platform::Point{700, 60};
    main.visible = true;
    EXPECT_TRUE(shell_.create_window(main));
    policy_ = std::make_shared<app_state::WindowPolicy>(true, true, 500);
    engine_ = states_.manage(std::make_shared<DockingEngine>(shell_, policy_, [](std::string_view, nlohmann::json) {}));
    states_.manage(policy_);
    surface_ = states_.manage(std::make_shared<MainSurface>());
  }

  // Fades and activation roads run on threads of their own that use the shell: they end first.
  ~SurfaceTest() override {
    EXPECT_TRUE(eventually([this] {
      return surface_->fade.use_count() == 1 && surface_.use_count() <= 2 && engine_.use_count() <= 2;
    })) << "a fade or an activation is still running";
  }

  commands::AppHandle app() { return commands::AppHandle{.shell = &shell_, .states = &states_}; }
  SurfaceContext context() { return SurfaceContext{app(), *engine_, *surface_}; }
  app_state::WindowPolicy& policy() { return *policy_; }
  platform::fake::FakeWindow window(const std::string& label = "main") { return *shell_.window(label); }
  platform::Rect frame(const std::string& label = "main") {
    auto w = window(label);
    return platform::Rect{w.position, w.size};
  }
  // The page has configured and shown the surface: signed in (0) or on the login form (1).
  void ready(bool login_required) {
    policy().surface_configured = true;
    policy().surface_shown = true;
    policy().login_required = login_required;
  }
  std::vector<platform::fake::EmittedEvent> events(const std::string& name) {
    std::vector<platform::fake::EmittedEvent> out;
    for (auto& e : shell_.events()) {
      if (e.event == name) out.push_back(e);
    }
    return out;
  }
  // Waits (at most 3 s) until `done` holds; work queued for the main thread runs meanwhile.
  static bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  platform::fake::FakeShell shell_;
  commands::StateRegistry states_;
  std::shared_ptr<app_state::WindowPolicy> policy_;
  std::shared_ptr<DockingEngine> engine_;
  std::shared_ptr<MainSurface> surface_;
};

}  // namespace velmora::panel::surface::testing
