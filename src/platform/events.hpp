// Events to pages: to every window, or to the window of one label (an error when none).
//
// Threading: any thread; delivered asynchronously, never blocking the caller.
#pragma once

#include <string_view>

#include "platform/status.hpp"

namespace velmora::platform {

class Events {
 public:
  virtual ~Events() = default;

  virtual void emit_all(std::string_view event, const Json& payload) = 0;
  virtual Status emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
};

}  // namespace velmora::platform
