// Gives the C heap's free pages back to the system after a large bridge message (a whole snapshot
// loaded or saved). The text, its parsed document and the reply are freed by then, but the
// allocator keeps their pages in its arenas, where they would count as the program's memory for
// as long as it runs.
#pragma once

#include <cstddef>

namespace velmora::platform::gtk {

// Messages at least this large leave enough freed pages behind to be worth a trim.
inline constexpr std::size_t kHeapTrimMessageBytes = 256 * 1024;

// Schedules one trim on the main loop a moment later, when the worker threads have finished
// freeing; several large messages in a row share one trim. Any thread.
void trim_heap_after_message(std::size_t message_bytes);

}  // namespace velmora::platform::gtk
