// The application context: the fixed description the window shell starts from (the window
// "main", the embedded web UI, the service origin of the content security policy). Built once,
// on a thread of its own with an 8 MiB stack, while the main thread waits.
#pragma once

#include <expected>
#include <string>

#include "manifest/manifest.hpp"
#include "platform/windows.hpp"

namespace velmora::app_main {

struct AppContext {
  platform::WindowOptions main_window;
  const manifest::AssetTable* assets = nullptr;
  std::string service_origin;
};

inline constexpr std::size_t kContextStackBytes = 8388608;

enum class ContextFailure {
  no_thread,  // the thread could not be started
  failed,     // building the context failed on its thread
};

struct ContextError {
  ContextFailure kind;
  std::string text;
};

// Builds the context on a thread with a stack of kContextStackBytes and waits for it.
std::expected<AppContext, ContextError> generate_app_context();

}  // namespace velmora::app_main
