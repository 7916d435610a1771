/*
 * Builds a private home directory tree and then points the process environment at it. Folders are
 * created and the runtime folder restricted before any variable is set, so a failure in those
 * steps leaves the environment as it was.
 */
#include "isolated_home.hpp"

#include <cstdlib>
#include <system_error>

namespace velmora::harness {

namespace {

std::expected<void, std::string> make_folder(const std::filesystem::path& path) {
  std::error_code ec;
  // An existing folder is not an error, so a directory can be used again for another run.
  std::filesystem::create_directories(path, ec);
  if (ec) return std::unexpected("cannot create " + path.string() + ": " + ec.message());
  return {};
}

}  // namespace

std::expected<IsolatedHome, std::string> isolate_home(const std::filesystem::path& dir) {
  std::error_code ec;
  // Made absolute so the exported paths keep their meaning if the working directory changes later.
  auto home = std::filesystem::absolute(dir, ec).lexically_normal();
  if (ec) return std::unexpected("cannot resolve " + dir.string() + ": " + ec.message());
  IsolatedHome result{home, home / ".local" / "share", home / ".config", home / ".cache", home / ".runtime"};
  for (const auto* folder : {&result.home, &result.data, &result.config, &result.cache, &result.runtime}) {
    if (auto made = make_folder(*folder); !made) return std::unexpected(made.error());
  }
  // The runtime folder holds sockets and locks; XDG requires it to be private to the user.
  std::filesystem::permissions(result.runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               ec);
  if (ec) return std::unexpected("cannot restrict " + result.runtime.string() + ": " + ec.message());

  const std::pair<const char*, const std::filesystem::path*> variables[] = {
      {"HOME", &result.home},          {"XDG_DATA_HOME", &result.data},      {"XDG_CONFIG_HOME", &result.config},
      {"XDG_CACHE_HOME", &result.cache}, {"XDG_RUNTIME_DIR", &result.runtime},
  };
  for (const auto& [name, path] : variables) {
    // The 1 replaces inherited values. setenv copies the text, so the variables do not depend on
    // the lifetime of result.
    if (::setenv(name, path->c_str(), 1) != 0) return std::unexpected(std::string("cannot set ") + name);
  }
  return result;
}

}  // namespace velmora::harness
