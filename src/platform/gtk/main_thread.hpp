// The main-thread runner of the GTK shell: the thread that called gtk_init owns every GTK and
// WebKit object; other threads hand work to it through the default GLib main context.
//
// Thread-safe. Work posted after the event loop has ended never runs; `run` then fails at once
// with the time-out text instead of waiting, and so does a `run` that was already waiting when
// the loop ended (its work may never come round), so that no thread holds up the exit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velmora::platform::gtk {

class MainThread {
 public:
  // The calling thread becomes the main thread.
  MainThread();

  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Queues `work` for the main thread without waiting (also when called on it).
  void post(std::function<void()> work);

  // Runs `work` on the main thread, at once when already there; otherwise waits at most `wait`
  // and fails with "macOS 窗口操作超时" when it has not finished (it may still run later, so
  // `work` must own everything it touches).
  std::expected<void, std::string> run(std::function<void()> work, std::chrono::milliseconds wait);

  // Like `run`, carrying the work's own result back.
  template <class T>
  std::expected<T, std::string> call(std::function<std::expected<T, std::string>()> work,
                                     std::chrono::milliseconds wait) {
    auto slot = std::make_shared<std::optional<std::expected<T, std::string>>>();
    auto done = run([slot, work = std::move(work)] { slot->emplace(work()); }, wait);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::move(**slot);
  }

  // Called once the event loop has returned: releases every `run` still waiting.
  void mark_loop_ended();
  bool loop_ended() const;

 private:
  // Shared with the work items in flight, which may run (or be dropped) after a waiter gave up.
  struct Waits {
    std::mutex mutex;
    std::condition_variable changed;
    bool loop_ended = false;
  };

  std::thread::id id_;
  std::shared_ptr<Waits> waits_ = std::make_shared<Waits>();
};

}  // namespace velmora::platform::gtk
