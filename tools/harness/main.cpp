// velmora-harness: the application's setup and command table on the fake shell, driven by JSON
// lines on standard input; replies, events and directive answers are JSON lines on standard
// output (see line_protocol.hpp). No display is needed.
//
// Threads: this thread reads the input and runs directives; the fake shell's own main thread runs
// setup and window work; replies arrive from the runtime's threads.
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/setup.hpp"
#include "app_lifecycle/quit.hpp"
#include "bridge/bridge.hpp"
#include "commands/runtime.hpp"
#include "commands/state_registry.hpp"
#include "directives.hpp"
#include "isolated_home.hpp"
#include "lib/secure_random.hpp"
#include "lib/z85.hpp"
#include "line_protocol.hpp"
#include "manifest/manifest.hpp"
#include "output.hpp"
#include "platform/fake/fake_autostart.hpp"
#include "platform/fake/fake_desktop_session.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_menus.hpp"
#include "platform/fake/fake_notifications.hpp"
#include "platform/fake/fake_rail_preview_overlay.hpp"
#include "platform/fake/fake_recovery.hpp"
#include "platform/fake/fake_shell.hpp"
#include "platform/fake/fake_tray.hpp"

namespace {

using namespace velmora;

// Counts calls whose reply has not been written yet.
class PendingReplies {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) idle_.notify_all();
  }
  void wait_none() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  long count_ = 0;
};

int usage() {
  std::fputs("usage: velmora-harness --home DIR\n", stderr);
  return 2;
}

// The bridge wants a key; harness calls are already authenticated, so this one is never sent.
std::string make_invoke_key() {
  auto bytes = lib::secure_random_bytes(16);
  if (!bytes) return {};
  return lib::z85_encode(*bytes).value_or(std::string{});
}

// Runs setup on the fake shell's main thread, as the real shell runs it from its event loop.
std::expected<void, std::string> run_setup(platform::fake::FakeShell& shell, commands::AppHandle app) {
  std::promise<std::expected<void, std::string>> outcome;
  auto finished = outcome.get_future();
  shell.post_to_main([&] {
    try {
      outcome.set_value(app::setup_app(app, launch::LaunchFlags{}));
    } catch (const std::exception& e) {
      outcome.set_value(std::unexpected(std::string("setup threw: ") + e.what()));
    }
  });
  return finished.get();
}

void serve(std::istream& input, harness::LineWriter& out, const bridge::CommandBridge& bridge,
           const harness::DirectiveTable& directives, harness::HarnessContext& context, PendingReplies& pending) {
  std::string text;
  while (std::getline(input, text)) {
    auto line = harness::parse_input_line(text);
    if (auto* bad = std::get_if<harness::MalformedLine>(&line)) {
      out.write(harness::malformed_line(bad->error));
      continue;
    }
    if (auto* directive = std::get_if<harness::DirectiveLine>(&line)) {
      out.write(harness::directive_line(directive->name, directives.run(directive->name, directive->line, context)));
      continue;
    }
    auto& call = std::get<harness::CommandLine>(line);
    pending.add();
    auto replied = std::make_shared<std::atomic<bool>>(false);
    auto reply = [&out, &pending, replied, id = call.id](commands::Result result) {
      if (replied->exchange(true)) {
        std::fprintf(stderr, "velmora-harness: a second reply for id %s was dropped\n", id.dump().c_str());
        return;
      }
      out.write(harness::reply_line(id, result));
      pending.done();
    };
    try {
      bridge.invoke(std::move(call.command), std::move(call.args), std::move(call.window), reply);
    } catch (const std::exception& e) {
      reply(std::unexpected(std::string("harness: the call threw: ") + e.what()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--home") return usage();
  // Before anything else: every later step (setup included) must see only the private home.
  auto home = harness::isolate_home(argv[2]);
  if (!home) {
    std::fprintf(stderr, "velmora-harness: %s\n", home.error().c_str());
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);

  harness::LineWriter out;
  {
    platform::fake::FakeShell shell;
    shell.set_event_sink([&out](const platform::fake::EmittedEvent& e) {
      out.write(harness::event_line(e.event, e.target, e.payload));
    });
    commands::StateRegistry states;
    platform::fake::FakeMenus menus(&shell);
    platform::fake::FakeTray tray;
    platform::fake::FakeDialogs dialogs;
    auto notifications = platform::fake::make_fake_notifications();
    platform::fake::FakeAutostart autostart;
    platform::fake::FakeGlobalShortcuts global_shortcuts;
    platform::fake::FakeSessionMonitor session_monitor;
    platform::fake::FakeSystemFonts fonts;
    platform::fake::FakeRecovery recovery;
    platform::fake::FakeRailPreviewOverlay rail_preview;
    commands::Runtime runtime;
    commands::AppHandle app{.shell = &shell,
                            .states = &states,
                            .runtime = &runtime,
                            .menus = &menus,
                            .tray = &tray,
                            .dialogs = &dialogs,
                            .notifications = notifications.service.get(),
                            .autostart = &autostart,
                            .global_shortcuts = &global_shortcuts,
                            .session_monitor = &session_monitor,
                            .fonts = &fonts,
                            .recovery = &recovery,
                            .rail_preview = &rail_preview};

    commands::CommandTable table;
    app::register_commands(table);

    // As the real program: "main" exists, hidden, before setup runs.
    if (auto created = shell.create_window(manifest::main_window_options()); !created) {
      std::fprintf(stderr, "velmora-harness: cannot create the main window: %s\n", created.error().c_str());
      return 1;
    }
    if (auto ready = run_setup(shell, app); !ready) {
      std::fprintf(stderr, "velmora-harness: setup failed: %s\n", ready.error().c_str());
      return 1;
    }

    bridge::CommandBridge bridge(table, app, make_invoke_key());
    auto directives = harness::standard_directives();
    harness::HarnessContext context{app, shell, notifications.delivery.get()};
    PendingReplies pending;
    serve(std::cin, out, bridge, directives, context, pending);

    // Clean exit: every call answered, background work finished, then everything is torn down
    // in reverse order of construction (runtime threads before the states they use).
    pending.wait_none();
    runtime.wait_idle();
    // As after a quit of the program: the next start reports a clean exit.
    app_lifecycle::shut_down_cleanly(app);
  }
  return 0;
}
