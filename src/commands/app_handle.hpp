// The application handle: what command bodies and background work receive to reach the platform,
// the managed states and the runtime. It is a bundle of references owned by the run routine (or
// the harness) and outlives every command; copying it is cheap and safe from any thread.
#pragma once

namespace velmora::platform {
class Shell;
}

namespace velmora::commands {

class StateRegistry;
class Runtime;

struct AppHandle {
  platform::Shell* shell = nullptr;
  StateRegistry* states = nullptr;
  Runtime* runtime = nullptr;
};

}  // namespace velmora::commands
