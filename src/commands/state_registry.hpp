// Managed states: one shared instance per type, registered by setup and handed to command bodies by
// type. Thread-safe: states may be registered while commands run (some are added on first use).
// A second registration of a type already present keeps the first value.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace velmora::commands {

class StateRegistry {
 public:
  // Registers `value` unless a state of type T is already managed; returns the managed instance.
  template <class T>
  std::shared_ptr<T> manage(std::shared_ptr<T> value) {
    std::unique_lock lock(mutex_);
    auto [it, inserted] = states_.try_emplace(std::type_index(typeid(T)), std::move(value));
    return std::static_pointer_cast<T>(it->second);
  }

  // The managed state of type T, or null when setup never registered one.
  template <class T>
  std::shared_ptr<T> get() const {
    std::shared_lock lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace velmora::commands
