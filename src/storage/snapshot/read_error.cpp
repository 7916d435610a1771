/*
 * Builds the path of a read failure from the inside out, each level putting its key or list
 * position in front of what is there, and joins path and message into one text.
 */
#include "storage/snapshot/read_error.hpp"

#include <cstdio>

namespace velmora::storage::snapshot {
namespace {

// A dot goes in only before a key: "title" under index 0 becomes "[0].title", and under the key
// "steps" then "steps[0].title".
void prefix(ReadError& error, std::string_view head) {
  std::string path;
  path.reserve(head.size() + 1 + error.path.size());
  path.append(head);
  if (!error.path.empty()) {
    if (error.path.front() != '[') path.push_back('.');
    path.append(error.path);
  }
  error.path = std::move(path);
}

}  // namespace

std::string ReadError::text() const { return path.empty() ? message : path + ": " + message; }

ReadError at_key(ReadError error, std::string_view key) {
  prefix(error, key);
  return error;
}

ReadError at_index(ReadError error, std::size_t index) {
  char head[32];
  const int n = std::snprintf(head, sizeof head, "[%zu]", index);
  prefix(error, std::string_view(head, static_cast<std::size_t>(n)));
  return error;
}

}  // namespace velmora::storage::snapshot
