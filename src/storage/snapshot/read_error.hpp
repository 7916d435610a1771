// Read failures of the snapshot readers: where the problem is (a path of keys and list positions,
// such as "todos[3].steps[0].title") and what it is (the JSON reader's wording, such as
// "invalid type: null, expected a string"). The path is built while the failure travels outwards,
// so nothing is spent on it while a document reads cleanly.
//
// Plain values; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::storage::snapshot {

struct ReadError {
  std::string path;
  std::string message;

  // "<path>: <message>", or the message alone at the top.
  std::string text() const;
};

// The outcome of one read step: no value when it read.
using ReadStatus = std::optional<ReadError>;

ReadError at_key(ReadError error, std::string_view key);
ReadError at_index(ReadError error, std::size_t index);

}  // namespace velmora::storage::snapshot
