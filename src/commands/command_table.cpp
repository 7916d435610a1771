#include "commands/command_table.hpp"

#include <cstring>

namespace velmora::commands {
namespace {

// Lengths first: most names are rejected by one integer comparison.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool CommandTable::dispatch(Invocation&& invocation) const {
  for (const auto& entry : entries_) {
    if (!same_name(entry.name, invocation.command)) continue;
    // The place in line is taken here, on the dispatching thread: this is the arrival order.
    // Leaving the line when the task ends, after the reply, keeps the replies in order too.
    auto place = entry.line ? entry.line->join() : nullptr;
    if (entry.run == Run::Sync || invocation.app.runtime == nullptr) {
      Invocation inv = std::move(invocation);
      (*entry.arm)(inv, place.get());
      return true;
    }
    // The whole invocation moves into the task; no argument is read on this thread.
    Runtime* runtime = invocation.app.runtime;
    runtime->spawn([arm = entry.arm, inv = std::move(invocation), place = std::move(place)]() mutable {
      (*arm)(inv, place.get());
    });
    return true;
  }
  return false;
}

bool CommandTable::contains(std::string_view name) const { return run_of(name).has_value(); }

std::optional<Run> CommandTable::run_of(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (same_name(entry.name, name)) return entry.run;
  }
  return std::nullopt;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.name);
  return out;
}

std::string command_not_found_text(std::string_view name) {
  std::string out = "Command ";
  out.append(name).append(" not found");
  return out;
}

}  // namespace velmora::commands
