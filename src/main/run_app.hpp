// The run routine: the first code of the program, on the main thread, before any window exists.
// Waits for a process being replaced, reads the launch flags, hands a later launch to the
// running instance, builds the window shell and its bridge, runs setup and then the event loop.
#pragma once

namespace velmora::app_main {

// Returns the process's exit status: 0 after an early return (recovery wait given up, launch
// handed to the running instance) or when the event loop ends normally.
int run_app(int argc, char** argv);

}  // namespace velmora::app_main
