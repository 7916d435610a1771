/*
 * Turns a hotkey into accelerator text, grabs it through keybinder and calls the stored function
 * on each press. Registering checks the id, grabs on the main thread and records the binding once
 * the grab has succeeded; unregistering releases the grab before it erases the entry. The mutex
 * guards the map alone and is not held while waiting for the main thread, because work running
 * there may call these methods too.
 */
#include "platform/gtk/global_shortcuts_gtk.hpp"

#include <array>
#include <string_view>

#include <gtk/gtk.h>
#include <keybinder.h>

namespace velmora::platform::gtk {

struct GtkGlobalShortcuts::Binding {
  std::string accelerator;
  std::function<void()> pressed;
};

namespace {

struct KeyName {
  std::string_view name;
  std::string_view keysym;
};

// Searched first, by exact name; a key missing here is tried as a single character and then as a
// GDK keysym name.
constexpr std::array kKeysyms{
    KeyName{"Space", "space"},       KeyName{"Enter", "Return"},       KeyName{"Tab", "Tab"},
    KeyName{"Escape", "Escape"},     KeyName{"Backspace", "BackSpace"}, KeyName{"Delete", "Delete"},
    KeyName{"Insert", "Insert"},     KeyName{"Home", "Home"},           KeyName{"End", "End"},
    KeyName{"PageUp", "Page_Up"},    KeyName{"PageDown", "Page_Down"},  KeyName{"ArrowUp", "Up"},
    KeyName{"ArrowDown", "Down"},    KeyName{"ArrowLeft", "Left"},      KeyName{"ArrowRight", "Right"},
};

guint keyval_of(const std::string& key) {
  for (const auto& named : kKeysyms) {
    if (named.name == key) return gdk_keyval_from_name(std::string(named.keysym).c_str());
  }
  // The size counts bytes, so a non-ASCII character in UTF-8 goes on to the name lookup below.
  if (key.size() == 1) {
    // Letters as their lower-case keysym: the Shift modifier is a modifier of its own.
    const auto c = static_cast<unsigned char>(key[0]);
    return gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(static_cast<gchar>(c))));
  }
  return gdk_keyval_from_name(key.c_str());  // F1 .. F24
}

void on_pressed(const char*, void* data) {
  auto* binding = static_cast<GtkGlobalShortcuts::Binding*>(data);
  if (binding->pressed) binding->pressed();
}

// The plain static flag needs no lock because the call comes from work that runs on the main
// thread.
void ensure_keybinder() {
  static bool initialised = false;
  if (!initialised) {
    keybinder_init();
    initialised = true;
  }
}

}  // namespace

// The keyval is turned back into its GDK name, so control and shift with the key "A" give
// "<Ctrl><Shift>a".
std::expected<std::string, std::string> gtk_accelerator(const GlobalHotkey& hotkey) {
  const guint keyval = keyval_of(hotkey.key);
  // GDK answers an unknown name with GDK_KEY_VoidSymbol rather than 0, so both are refused.
  if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) return std::unexpected("无法识别的按键：" + hotkey.key);
  const char* keysym = gdk_keyval_name(keyval);
  if (keysym == nullptr) return std::unexpected("无法识别的按键：" + hotkey.key);
  std::string text;
  if (hotkey.control) text += "<Ctrl>";
  if (hotkey.alt) text += "<Alt>";
  if (hotkey.shift) text += "<Shift>";
  if (hotkey.super) text += "<Super>";
  return text + keysym;
}

GtkGlobalShortcuts::GtkGlobalShortcuts(MainLoop& main_loop) : main_loop_(main_loop) {}

GtkGlobalShortcuts::~GtkGlobalShortcuts() {
  std::lock_guard lock(mutex_);
  for (auto& [id, binding] : bindings_) keybinder_unbind_all(binding->accelerator.c_str());
  bindings_.clear();
}

Status GtkGlobalShortcuts::register_hotkey(const GlobalHotkey& hotkey, std::function<void()> pressed) {
  auto accelerator = gtk_accelerator(hotkey);
  if (!accelerator) return std::unexpected(accelerator.error());
  const std::string id = hotkey.id();
  auto binding = std::make_shared<Binding>(Binding{*accelerator, std::move(pressed)});
  {
    std::lock_guard lock(mutex_);
    if (bindings_.contains(id)) return std::unexpected("快捷键已注册：" + id);
  }
  // Starts as a failure, so only a completed grab reports success. It is shared because the work
  // can still run, and write to it, after the caller has stopped waiting.
  auto outcome = std::make_shared<Status>(std::unexpected(std::string("快捷键未能注册：") + id));
  auto done = main_loop_.run_on_main([binding, outcome, id] {
    ensure_keybinder();
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    guint parsed = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(binding->accelerator.c_str(), &parsed, &modifiers);
    if (parsed == 0 ||
        !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), parsed, &keys,
                                           &count) ||
        count == 0) {
      // Still null when the accelerator did not parse, which g_free accepts.
      g_free(keys);
      *outcome = std::unexpected("键盘上没有这个按键：" + id);
      return;
    }
    g_free(keys);
    // keybinder traps the X error of the grab and flushes before answering: FALSE means another
    // client holds the combination (or a variant of it).
    if (!keybinder_bind_full(binding->accelerator.c_str(), on_pressed, binding.get(), nullptr)) {
      *outcome = std::unexpected("组合键已被其他程序占用：" + id);
      return;
    }
    *outcome = {};
  });
  // Without a finished run the outcome may still be written on the main thread, so it must not be
  // read.
  if (!done) return done;
  if (*outcome) {
    std::lock_guard lock(mutex_);
    // The map's share keeps alive the binding whose raw pointer keybinder hands to on_pressed.
    bindings_.emplace(id, std::move(binding));
  }
  return *outcome;
}

Status GtkGlobalShortcuts::unregister_hotkey(const GlobalHotkey& hotkey) {
  std::shared_ptr<Binding> binding;
  {
    std::lock_guard lock(mutex_);
    auto it = bindings_.find(hotkey.id());
    if (it == bindings_.end()) return std::unexpected("快捷键未注册：" + hotkey.id());
    // A share of its own lets the lock go before the wait.
    binding = it->second;
  }
  auto done = main_loop_.run_on_main([binding] { keybinder_unbind(binding->accelerator.c_str(), on_pressed); });
  if (!done) return done;
  std::lock_guard lock(mutex_);
  // Erased only after the release has run; on a time-out the hotkey still counts as registered.
  bindings_.erase(hotkey.id());
  return {};
}

bool GtkGlobalShortcuts::is_registered(const GlobalHotkey& hotkey) const {
  std::lock_guard lock(mutex_);
  return bindings_.contains(hotkey.id());
}

}  // namespace velmora::platform::gtk
