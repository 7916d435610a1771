// Launch at login as the modules see it: one login item for this program, registered with the
// desktop (on Linux an XDG autostart entry). The item starts the program with the launch argument
// `--velmora-autostart`, so a start at login can be told from one by the user. The desktop's
// answer is the truth: nothing here keeps a copy of the setting.
//
// Threading: any thread; calls are short file work and are not serialised against each other
// beyond what the file system gives (each write is atomic).
#pragma once

#include <expected>
#include <string>

namespace velmora::platform {

class Autostart {
 public:
  virtual ~Autostart() = default;

  // Registers the login item (again: an existing one is replaced).
  virtual std::expected<void, std::string> enable() = 0;
  // Removes the login item; an absent one is not an error.
  virtual std::expected<void, std::string> disable() = 0;
  // Whether the login item is registered and not switched off.
  virtual std::expected<bool, std::string> is_enabled() const = 0;
};

}  // namespace velmora::platform
