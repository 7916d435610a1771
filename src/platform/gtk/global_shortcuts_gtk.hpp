// Global hotkeys on X11 through libkeybinder-3.0: a grab of the key on the root window with every
// NumLock/CapsLock variant, the X error of a refused grab (BadAccess: another client holds it)
// trapped before the call returns, so a refusal is reported to the caller and never later.
//
// Threading: construct and destroy on the main thread (after the toolkit is up); the methods from
// any thread (the grabs run on the main thread through the shell's runner, at most 5 s).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/global_shortcuts.hpp"
#include "platform/main_loop.hpp"

namespace velmora::platform::gtk {

class GtkGlobalShortcuts final : public GlobalShortcuts {
 public:
  explicit GtkGlobalShortcuts(MainLoop& main_loop);
  ~GtkGlobalShortcuts() override;
  GtkGlobalShortcuts(const GtkGlobalShortcuts&) = delete;
  GtkGlobalShortcuts& operator=(const GtkGlobalShortcuts&) = delete;

  Status register_hotkey(const GlobalHotkey& hotkey, std::function<void()> pressed) override;
  Status unregister_hotkey(const GlobalHotkey& hotkey) override;
  bool is_registered(const GlobalHotkey& hotkey) const override;

  struct Binding;

 private:
  MainLoop& main_loop_;
  mutable std::mutex mutex_;
  // By hotkey id; the accelerator text keybinder knows it by is in the binding.
  std::map<std::string, std::shared_ptr<Binding>> bindings_;
};

// The accelerator text GTK and keybinder read ("<Ctrl><Shift>space"), or the reason there is none.
std::expected<std::string, std::string> gtk_accelerator(const GlobalHotkey& hotkey);

}  // namespace velmora::platform::gtk
