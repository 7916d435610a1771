// The harness's private home: HOME and the XDG folders of one run, all inside one directory, so
// a run never touches the user's real data. Called first thing, before any thread exists
// (it changes the process environment).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace velmora::harness {

struct IsolatedHome {
  std::filesystem::path home;
  std::filesystem::path data;     // XDG_DATA_HOME    = <home>/.local/share
  std::filesystem::path config;   // XDG_CONFIG_HOME  = <home>/.config
  std::filesystem::path cache;    // XDG_CACHE_HOME   = <home>/.cache
  std::filesystem::path runtime;  // XDG_RUNTIME_DIR  = <home>/.runtime, mode 0700
};

// Creates the folders (and `dir` itself) and points HOME and the XDG variables at them.
std::expected<IsolatedHome, std::string> isolate_home(const std::filesystem::path& dir);

}  // namespace velmora::harness
