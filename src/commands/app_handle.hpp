// The application handle: what command bodies and background work receive to reach the platform,
// the managed states and the runtime. It is a bundle of references owned by the run routine (or
// the harness) and outlives every command; copying it is cheap and safe from any thread.
// A desktop service left null is not available in this process (the harness has no tray, say);
// whoever uses it fails with a text instead.
#pragma once

namespace velmora::platform {
class Shell;
class Menus;
class Tray;
class Dialogs;
class Notifications;
class Autostart;
class GlobalShortcuts;
class SessionMonitor;
class SystemFonts;
class Recovery;
class RailPreviewOverlay;
}  // namespace velmora::platform

namespace velmora::commands {

class StateRegistry;
class Runtime;

struct AppHandle {
  platform::Shell* shell = nullptr;
  StateRegistry* states = nullptr;
  Runtime* runtime = nullptr;
  platform::Menus* menus = nullptr;
  platform::Tray* tray = nullptr;
  platform::Dialogs* dialogs = nullptr;
  platform::Notifications* notifications = nullptr;
  platform::Autostart* autostart = nullptr;
  platform::GlobalShortcuts* global_shortcuts = nullptr;
  platform::SessionMonitor* session_monitor = nullptr;
  platform::SystemFonts* fonts = nullptr;
  platform::Recovery* recovery = nullptr;
  platform::RailPreviewOverlay* rail_preview = nullptr;
};

}  // namespace velmora::commands
