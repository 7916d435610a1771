// In-memory global hotkeys, screen-lock state and font list for tests and the headless harness.
//
// FakeGlobalShortcuts keeps the registered hotkeys with their handlers; `press` plays a key press.
// Hotkeys "taken by another program" are refused like a real grab, and failures are switched on by
// operation name ("register_hotkey", "unregister_hotkey"), optionally for one hotkey id only.
//
// Threading: any thread (one lock each); `press` runs the handler on the calling thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/global_shortcuts.hpp"
#include "platform/session_monitor.hpp"
#include "platform/system_fonts.hpp"

namespace velmora::platform::fake {

class FakeGlobalShortcuts final : public GlobalShortcuts {
 public:
  Status register_hotkey(const GlobalHotkey& hotkey, std::function<void()> pressed) override;
  Status unregister_hotkey(const GlobalHotkey& hotkey) override;
  bool is_registered(const GlobalHotkey& hotkey) const override;

  // --- for tests and the harness ---
  // Another program holds this combination: registering it fails with kTakenText.
  void take(std::string hotkey_id);
  // The operation fails with `text` (for `hotkey_id` only, when given) until cleared.
  void fail(std::string operation, std::string text, std::optional<std::string> hotkey_id = std::nullopt);
  void clear_failures();
  // The ids of the registered hotkeys, sorted.
  std::vector<std::string> registered() const;
  // Runs the handler of a registered hotkey; false when none.
  bool press(const std::string& hotkey_id);

  static constexpr std::string_view kTakenText = "组合键已被其他程序占用";

 private:
  std::optional<std::string> failure(std::string_view operation, const std::string& id) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::function<void()>> registered_;
  std::set<std::string> taken_;
  struct Failure {
    std::string text;
    std::optional<std::string> id;
  };
  std::map<std::string, Failure, std::less<>> failures_;
};

class FakeSessionMonitor final : public SessionMonitor {
 public:
  bool screen_unlocked() override { return unlocked_.load(); }
  void set_unlocked(bool unlocked) { unlocked_.store(unlocked); }

 private:
  std::atomic<bool> unlocked_{true};
};

class FakeSystemFonts final : public SystemFonts {
 public:
  std::expected<std::vector<std::string>, std::string> font_families() override;
  void set_families(std::vector<std::string> families);
  void fail_with(std::optional<std::string> text);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> families_{"Noto Sans", "DejaVu Sans"};
  std::optional<std::string> failure_;
};

}  // namespace velmora::platform::fake
