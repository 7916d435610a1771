// The catalogue of application commands: all 170 names the web UI may call, in the dispatcher's
// matching order, each with the way it runs (in place on the command thread, or as a task on the
// asynchronous pool). Setup registers its bodies in this order and checks its table against the
// catalogue; tests use it to prove every name matches exactly one command.
// Immutable data; safe from any thread.
#pragma once

#include <span>
#include <string_view>

#include "commands/command_table.hpp"

namespace velmora::commands {

struct CatalogueEntry {
  std::string_view name;
  Run run;
};

std::span<const CatalogueEntry> command_catalogue();

}  // namespace velmora::commands
