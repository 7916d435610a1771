#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include "platform/shell.hpp"

namespace velmora::platform::gtk {

namespace {

gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (...) {
    // An exception must not unwind through the GLib main loop.
  }
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::unexpected<std::string> timed_out() { return std::unexpected(std::string(kMainThreadTimeoutText)); }

}  // namespace

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

void MainThread::post(std::function<void()> work) {
  // g_idle_add_full is safe from any thread and wakes the default main context.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)), free_posted);
}

void MainThread::mark_loop_ended() {
  {
    std::lock_guard lock(waits_->mutex);
    waits_->loop_ended = true;
  }
  waits_->changed.notify_all();
}

bool MainThread::loop_ended() const {
  std::lock_guard lock(waits_->mutex);
  return waits_->loop_ended;
}

std::expected<void, std::string> MainThread::run(std::function<void()> work, std::chrono::milliseconds wait) {
  if (is_current()) {
    work();
    return {};
  }
  if (loop_ended()) return timed_out();

  // Guarded by the waits' mutex.
  auto finished = std::make_shared<bool>(false);
  post([waits = waits_, finished, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // Finished all the same: the caller must not wait for the time-out.
    }
    {
      std::lock_guard lock(waits->mutex);
      *finished = true;
    }
    waits->changed.notify_all();
  });
  std::unique_lock lock(waits_->mutex);
  waits_->changed.wait_for(lock, wait, [&] { return *finished || waits_->loop_ended; });
  if (!*finished) return timed_out();
  return {};
}

}  // namespace velmora::platform::gtk
