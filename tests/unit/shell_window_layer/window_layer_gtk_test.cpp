// The window layer of the GTK shell against a real X server and window manager (run_layer.sh:
// Xvfb, openbox, GDK_SCALE 1 or 2). What the layer reports is checked from outside: the window's
// X geometry, clicks that reach another application's window below, that application going full
// screen, the workspace switching. GTK runs its loop on the test's main thread; the checks run on
// a worker, as the docking engine's would.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_shell.hpp"
#include "tests/support/assert_ok.hpp"

// Xlib last: its macros (Status, None) would rewrite the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmora::platform::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHelpers = VELMORA_DESKTOP_HELPERS;

// Output of a command line; empty when it failed.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  return ::pclose(pipe) == 0 ? out : std::string();
}

bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds within = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    if (holds()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return holds();
}

// The desktop helpers of the end-to-end tests (tests/e2e/desktop.py), in device pixels.
std::string x_geometry(const std::string& title) {
  return run("python3 " + kHelpers + "/desktop.py geometry '^" + title + "$' 2>/dev/null");
}

void click(int x, int y) { ASSERT_FALSE(run("python3 " + kHelpers + "/desktop.py click " + std::to_string(x) + " " +
                                            std::to_string(y) + " && echo clicked").empty()); }

void xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments; }

// A window of another application (tests/e2e/probe_window.py) that records the clicks it gets.
class Probe {
 public:
  Probe(const std::string& title, std::string frame, bool fullscreen) {
    record_ = fs::path(std::getenv("XDG_RUNTIME_DIR")) / (title + ".jsonl");
    std::vector<const gchar*> argv{"/usr/bin/python3", nullptr, "--title", title.c_str(), "--frame",
                                   frame.c_str(), "--record", nullptr};
    const std::string script = kHelpers + "/probe_window.py";
    const std::string record = record_.string();
    argv[1] = script.c_str();
    argv[7] = record.c_str();
    if (fullscreen) argv.push_back("--fullscreen");
    argv.push_back(nullptr);
    process_ = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr);
    if (process_ == nullptr) return;
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    ready_ = line != nullptr && std::string(line) == "ready";
    g_free(line);
    g_object_unref(lines);
  }
  ~Probe() {
    if (process_ == nullptr) return;
    g_subprocess_send_signal(process_, SIGTERM);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool ready() const { return ready_; }
  int clicks() const {
    std::ifstream in(record_);
    int count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }

 private:
  fs::path record_;
  GSubprocess* process_ = nullptr;
  bool ready_ = false;
};

// The window manager owns the screen (it advertises itself on the root window).
bool window_manager_running() {
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) return false;
  Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &rest, &data) == Success &&
                     count == 1;
  if (data != nullptr) XFree(data);
  XCloseDisplay(x);
  return found;
}

Rect rect(double x, double y, double width, double height) { return Rect{Point{x, y}, Size{width, height}}; }

std::string pixels(const Rect& r, int scale) {
  return "[" + std::to_string(int(r.position.x) * scale) + ", " + std::to_string(int(r.position.y) * scale) + ", " +
         std::to_string(int(r.size.width) * scale) + ", " + std::to_string(int(r.size.height) * scale) + "]\n";
}

std::string frame_argument(const Rect& r, int scale) {
  return std::to_string(int(r.position.x) * scale) + "," + std::to_string(int(r.position.y) * scale) + "," +
         std::to_string(int(r.size.width) * scale) + "," + std::to_string(int(r.size.height) * scale);
}

TEST(GtkWindowLayer, OnTheDesktop) {
  if (std::getenv("VELMORA_TEST_WINDOW_MANAGER") == nullptr) GTEST_SKIP() << "run by run_layer.sh";
  ASSERT_TRUE(eventually(window_manager_running, 10s)) << "openbox did not start";
  const int scale = std::atoi(std::getenv("GDK_SCALE"));
  const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");

  int argc = 1;
  char name[] = "window_layer_gtk_test";
  char* args[] = {name, nullptr};
  char** argv = args;
  ASSERT_OK(init_toolkit(argc, argv));
  ShellConfig config;
  config.website_data_folder = runtime / "web-data";
  config.website_cache_folder = runtime / "web-cache";
  config.serve_app = [](std::string_view) -> std::optional<SchemeAnswer> {
    return SchemeAnswer{"text/html", "<html><body></body></html>", std::nullopt};
  };
  auto created = GtkShell::create(std::move(config));
  ASSERT_OK(created);
  GtkShell& shell = **created;
  // The panel as the application makes it: frameless and of a fixed size.
  WindowOptions main_window;
  main_window.label = "main";
  main_window.title = "layer-main";
  main_window.size = Size{400, 300};
  main_window.position = Point{20, 20};
  main_window.decorations = false;
  main_window.resizable = false;
  ASSERT_OK(shell.create_window(main_window));
  WindowOptions note = main_window;
  note.label = "note";
  note.title = "layer-note";
  note.position = Point{20, 250};
  ASSERT_OK(shell.create_window(note));
  std::atomic<int> display_changes{0};
  shell.observe_display_changes([&] { ++display_changes; });

  auto checks = [&] {
    ASSERT_TRUE(eventually([&] { return !x_geometry("layer-main").empty(); }, 10s)) << "the window did not show";

    // Frames: top-left global points, read back at once and confirmed by the X server.
    const Rect panel = rect(300, 60, 200, 150);
    ASSERT_OK(shell.set_window_frame("main", panel));
    EXPECT_EQ(shell.window_frame("main").value(), panel);
    EXPECT_TRUE(eventually([&] { return x_geometry("layer-main") == pixels(panel, scale); }))
        << x_geometry("layer-main") << " instead of " << pixels(panel, scale);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(shell.window_frame("main").value(), panel);
    EXPECT_EQ(shell.layer_state("main")->frame, panel);

    // The pointer in points, with the left button.
    xdotool("mousemove --sync " + std::to_string(350 * scale) + " " + std::to_string(100 * scale));
    EXPECT_EQ(shell.pointer_state().value(), (PointerState{Point{350, 100}, 0}));
    xdotool("mousedown 1");
    EXPECT_TRUE(eventually([&] { return shell.pointer_state().value().buttons == kLeftButton; }));
    xdotool("mouseup 1");
    EXPECT_TRUE(eventually([&] { return shell.pointer_state().value().buttons == 0; }));

    // Input shapes over another application's window in the same place.
    ASSERT_OK(shell.set_window_level("main", WindowLevel::floating));
    Probe below("layer-below", frame_argument(panel, scale), false);
    ASSERT_TRUE(below.ready());
    const int centre_x = 400 * scale, centre_y = 135 * scale;
    const int corner_x = 310 * scale, corner_y = 70 * scale;
    auto clicks_after = [&](int x, int y) {
      click(x, y);
      std::this_thread::sleep_for(400ms);
      return below.clicks();
    };
    EXPECT_EQ(clicks_after(centre_x, centre_y), 0) << "the floating panel did not take the click";
    ASSERT_OK(shell.set_input_shape("main", std::vector<Rect>{}));
    EXPECT_EQ(clicks_after(centre_x, centre_y), 1) << "an empty shape did not let the click through";
    ASSERT_OK(shell.set_input_shape("main", std::vector<Rect>{rect(0, 0, 50, 50)}));
    EXPECT_EQ(clicks_after(centre_x, centre_y), 2) << "a click outside the shape did not pass";
    EXPECT_EQ(clicks_after(corner_x, corner_y), 2) << "a click inside the shape passed";
    ASSERT_OK(shell.set_input_shape("main", std::nullopt));
    EXPECT_EQ(clicks_after(centre_x, centre_y), 2) << "the whole window did not take clicks again";

    // Another application full screen on the panel's screen, while it is in front.
    {
      Probe full("layer-full", frame_argument(rect(0, 0, 100, 100), scale), true);
      ASSERT_TRUE(full.ready());
      EXPECT_TRUE(eventually([&] { return shell.other_application_fullscreen("main").value_or(false); }));
      ASSERT_OK(shell.focus_window("main"));
      EXPECT_TRUE(eventually([&] { return !shell.other_application_fullscreen("main").value_or(true); }))
          << "our own window in front still counted the other's full screen";
    }

    // Workspaces: the panel stays on every one; a switch is a display change.
    ASSERT_OK(shell.set_on_all_workspaces("main", true));
    auto shown = [](const std::string& title) {
      return !run("xdotool search --onlyvisible --name '^" + title + "$'").empty();
    };
    const int changes_before = display_changes.load();
    xdotool("set_desktop 1");
    EXPECT_TRUE(eventually([&] { return display_changes.load() > changes_before; }));
    EXPECT_TRUE(eventually([&] { return !shown("layer-note"); })) << "the note stayed on the workspace left";
    EXPECT_TRUE(shown("layer-main")) << "the panel left with its workspace";
    xdotool("set_desktop 0");
    EXPECT_TRUE(eventually([&] { return shown("layer-note"); }));

    // The application's hide spares what cannot hide.
    ASSERT_OK(shell.set_can_hide("main", false));
    ASSERT_OK(shell.hide_application());
    EXPECT_TRUE(shell.layer_state("main")->visible);
    EXPECT_FALSE(shell.layer_state("note")->visible);

    // A window that is gone.
    ASSERT_OK(shell.close_window("note"));
    EXPECT_EQ(shell.set_input_shape("note", std::vector<Rect>{}).error(), kNativeWindowClosedText);
    EXPECT_EQ(shell.window_frame("note").error(), kNativeWindowClosedText);
  };
  std::thread worker([&] {
    checks();
    shell.exit(0);
  });
  EXPECT_EQ(shell.run(), 0);
  worker.join();
}

}  // namespace
}  // namespace velmora::platform::gtk
