/*
 * Large messages arm one shared GLib timer, whose callback returns freed heap pages to the system.
 */
#include "platform/gtk/heap_trim.hpp"

#include <malloc.h>

#include <atomic>

#include <glib.h>

namespace velmora::platform::gtk {

namespace {

constexpr guint kTrimDelayMs = 1000;

std::atomic<bool> trim_scheduled{false};

gboolean on_trim(gpointer) {
  // Cleared before trimming, so a message arriving meanwhile can schedule another.
  trim_scheduled.store(false);
  ::malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

void trim_heap_after_message(std::size_t message_bytes) {
  if (message_bytes < kHeapTrimMessageBytes) return;
  if (trim_scheduled.exchange(true)) return;
  g_timeout_add(kTrimDelayMs, on_trim, nullptr);
}

}  // namespace velmora::platform::gtk
