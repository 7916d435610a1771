// The window shell: windows by label with their state, the screens, the web views, events to pages,
// the main loop and the window layer the docking panel needs, each an interface of its own that callers take as they need it. Two
// implementations, each one object serving all of them: platform/gtk (GTK 3 + WebKitGTK) and
// platform/fake (in-process, scriptable, for tests and the headless harness). No GTK or WebKit type
// appears here.
//
// Threading: every method may be called from any thread. The gtk implementation hands window work
// to the main thread and waits at most 5 s ("macOS 窗口操作超时" on time-out); events are
// delivered asynchronously and never block the caller.
#pragma once

#include "platform/events.hpp"
#include "platform/main_loop.hpp"
#include "platform/screens.hpp"
#include "platform/web_views.hpp"
#include "platform/window_layer.hpp"
#include "platform/windows.hpp"

namespace velmora::platform {

// The whole shell, as the run routine and the harness hand it to setup and the commands.
class Shell : public Windows, public Screens, public WebViews, public Events, public MainLoop, public WindowLayer {};

}  // namespace velmora::platform
