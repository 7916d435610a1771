// A minimal in-test window shell: a set of labelled windows with size, position and visibility,
// recording the events sent to pages.
#pragma once

#include <map>
#include <mutex>

#include "platform/shell.hpp"

namespace velmora::bridge::testing {

// Keeps windows in a map by label and appends sent events to a list, both guarded by one mutex and
// public so that tests can inspect them. Changes go mostly through `with`, which finds the window
// and edits it under the lock; queries copy a value out under the same lock. An unknown label
// gives the text of `window_missing_text` as the error. Work meant for the main thread runs at
// once on the calling thread.
class RecordingShell : public platform::Shell {
 public:
  struct Window {
    platform::Size size{800, 600};
    platform::Point position{};
    bool visible = false;
    bool focused = false;
  };
  struct Event {
    std::string target;  // "*" for every window
    std::string name;
    platform::Json payload;
  };

  // Takes no lock because no other thread can know the object yet. A repeated label ends up as one
  // window.
  explicit RecordingShell(std::initializer_list<std::string> labels) {
    for (const auto& l : labels) windows[l] = Window{};
  }

  platform::Status create_window(const platform::WindowOptions& o) override {
    std::lock_guard lock(mutex);
    // An existing window with this label is replaced and loses its focus flag; without a position
    // the new one sits at the origin.
    windows[o.label] = Window{o.size, o.position.value_or(platform::Point{}), o.visible};
    return {};
  }
  bool window_exists(std::string_view label) const override {
    std::lock_guard lock(mutex);
    return windows.contains(std::string(label));
  }
  std::vector<std::string> window_labels() const override {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    // The map is sorted, so labels come out in alphabetical order, not in order of creation.
    for (const auto& [l, w] : windows) out.push_back(l);
    return out;
  }
  platform::Status show_window(std::string_view l) override { return with(l, [](Window& w) { w.visible = true; }); }
  platform::Status hide_window(std::string_view l) override { return with(l, [](Window& w) { w.visible = false; }); }
  platform::Status close_window(std::string_view l) override {
    std::lock_guard lock(mutex);
    // `erase` returns how many entries it removed, so 0 means that there was no such window.
    if (windows.erase(std::string(l)) == 0) return std::unexpected(platform::window_missing_text(l));
    return {};
  }
  platform::Status focus_window(std::string_view l) override { return with(l, [](Window& w) { w.focused = true; }); }
  platform::Status center_window(std::string_view l) override {
    // A fixed point stands for the centre; no screen or window size is involved.
    return with(l, [](Window& w) { w.position = {100, 100}; });
  }
  platform::Status set_window_size(std::string_view l, platform::Size s) override {
    return with(l, [s](Window& w) { w.size = s; });
  }
  platform::Status set_window_position(std::string_view l, platform::Point p) override {
    return with(l, [p](Window& w) { w.position = p; });
  }
  std::expected<platform::Size, std::string> window_size(std::string_view l) const override {
    std::lock_guard lock(mutex);
    auto it = windows.find(std::string(l));
    if (it == windows.end()) return std::unexpected(platform::window_missing_text(l));
    return it->second.size;
  }
  std::expected<platform::Point, std::string> window_position(std::string_view l) const override {
    std::lock_guard lock(mutex);
    auto it = windows.find(std::string(l));
    if (it == windows.end()) return std::unexpected(platform::window_missing_text(l));
    return it->second.position;
  }
  std::expected<bool, std::string> window_visible(std::string_view l) const override {
    std::lock_guard lock(mutex);
    auto it = windows.find(std::string(l));
    if (it == windows.end()) return std::unexpected(platform::window_missing_text(l));
    return it->second.visible;
  }
  void emit_all(std::string_view event, const platform::Json& payload) override {
    std::lock_guard lock(mutex);
    // A broadcast is one entry with target "*", however many windows exist.
    events.push_back({"*", std::string(event), payload});
  }
  platform::Status emit_to(std::string_view label, std::string_view event, const platform::Json& payload) override {
    std::lock_guard lock(mutex);
    // Checked before recording, so an event to a missing window leaves no trace in `events`.
    if (!windows.contains(std::string(label))) return std::unexpected(platform::window_missing_text(label));
    events.push_back({std::string(label), std::string(event), payload});
    return {};
  }
  platform::Status run_on_main(std::function<void()> work, std::chrono::milliseconds) override {
    // Runs before the call returns and without the lock, so `work` may itself call the shell. The
    // timeout is ignored.
    work();
    return {};
  }
  void post_to_main(std::function<void()> work) override { work(); }
  bool on_main_thread() const override { return true; }
  void exit(int) override {}

  // Mutable so that the const queries can lock it.
  mutable std::mutex mutex;
  std::map<std::string, Window> windows;
  std::vector<Event> events;

 private:
  template <class F>
  platform::Status with(std::string_view l, F f) {
    std::lock_guard lock(mutex);
    auto it = windows.find(std::string(l));
    if (it == windows.end()) return std::unexpected(platform::window_missing_text(l));
    // Runs with the mutex held. `std::mutex` is not recursive, so `f` must not call a method that
    // locks it.
    f(it->second);
    return {};
  }
};

}  // namespace velmora::bridge::testing
