#include "platform/gtk/main_thread.hpp"

#include <condition_variable>
#include <mutex>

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

}  // namespace

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

void MainThread::post(std::function<void()> work) {
  // g_idle_add_full is safe from any thread and wakes the default main context.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)), free_posted);
}

std::expected<void, std::string> MainThread::run(std::function<void()> work, std::chrono::milliseconds wait) {
  if (is_current()) {
    work();
    return {};
  }
  if (loop_ended_) return std::unexpected(std::string(kMainThreadTimeoutText));

  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
  };
  auto done = std::make_shared<Done>();
  post([done, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // Finished all the same: the caller must not wait for the time-out.
    }
    std::lock_guard lock(done->mutex);
    done->finished = true;
    done->cv.notify_all();
  });
  std::unique_lock lock(done->mutex);
  if (!done->cv.wait_for(lock, wait, [&] { return done->finished; })) {
    return std::unexpected(std::string(kMainThreadTimeoutText));
  }
  return {};
}

}  // namespace velmora::platform::gtk
