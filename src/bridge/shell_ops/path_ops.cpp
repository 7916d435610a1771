// Path operations: base folders of the user and of this application, and string work on paths
// (POSIX rules, "/" as separator). Nothing here touches the file system except reading where the
// user's folders are (the environment and $XDG_CONFIG_HOME/user-dirs.dirs) and, for `resolve`,
// the working folder. Paths are lexical: ".." removes the segment before it, links are not followed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/shell_ops/groups.hpp"
#include "manifest/manifest.hpp"

namespace velmora::bridge::shell_ops {
namespace {

constexpr std::string_view kUnknownPathText = "unknown path";
constexpr std::string_view kNoParentText = "path has no parent";
constexpr std::string_view kNoFileNameText = "path has no file name";
constexpr std::string_view kNoExtensionText = "path has no extension";

// ----- Path rules -----

std::vector<std::string_view> segments_of(std::string_view path) {
  // Splits on "/" and leaves out empty pieces, so "/a//b/" gives "a" and "b". The pieces are views
  // into `path` and stay valid only while its text lives. Whether the path was absolute is lost
  // here, so `normalize` notes that for itself.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) out.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

// Removes empty and "." segments and folds ".." into the segment before it. Above the root ".."
// is dropped; at the front of a relative path it stays. An empty result is "." (or "/").
std::string normalize(std::string_view path) {
  // Read before splitting, because the segments no longer show a leading "/". For example
  // "/a/./b/../../../c" keeps a and b, drops both again, ignores the third ".." at the root and
  // ends as "/c".
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> kept;
  for (auto segment : segments_of(path)) {
    if (segment == ".") continue;
    if (segment == "..") {
      // A kept ".." must not be folded by the next one: "../.." has to stay two levels up instead
      // of cancelling out to ".".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(segment);
      }
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out.append(kept[i]);
  }
  // Reached by "" and by relative paths that fold away, such as "a/.."; an absolute path already
  // holds its "/".
  if (out.empty()) out = ".";
  return out;
}

// Empty parts are skipped so that they add no slash: {"", "a"} gives "a", not "/a". A later part
// with a leading "/" does not start over, unlike in `resolve`: {"a", "/b"} gives "a/b", because
// normalizing drops the doubled slash.
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

// From the right, up to the first absolute part; the working folder goes in front when none is.
std::expected<std::string, std::string> resolve(const std::vector<std::string>& parts) {
  std::vector<std::string> used;
  bool absolute = false;
  // Walks backwards and puts each part in front, which keeps the original order. {"/a", "b", "/c",
  // "d"} takes "d", then "/c", and stops there, giving "/c/d".
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    used.insert(used.begin(), *it);
    absolute = it->starts_with('/');
  }
  // Also the case for an empty list or one of empty strings, which resolve to the working folder
  // itself. The error_code overload turns a working folder that cannot be read into an error
  // result instead of an exception.
  if (!absolute) {
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    if (error) return std::unexpected(std::string(kUnknownPathText));
    used.insert(used.begin(), cwd.native());
  }
  return join(used);
}

// Works on the normalized text, so a trailing slash does not count as a level: "/a/b/" has the
// parent "/a".
std::expected<std::string, std::string> dirname(std::string_view path) {
  const std::string normal = normalize(path);
  if (normal == "/" || normal == "." || normal.ends_with("..")) return std::unexpected(std::string(kNoParentText));
  const auto slash = normal.rfind('/');
  // A single relative name such as "a" lies in the current folder. For "/a" the only slash is the
  // root itself, and cutting before it would leave an empty string, hence the separate case below.
  if (slash == std::string::npos) return std::string(".");
  if (slash == 0) return std::string("/");
  return normal.substr(0, slash);
}

// The last segment after normalizing, so "/a/b/" gives "b" and "a/b/.." gives "a". `extname` and
// `basename` both build on this and turn an empty result into their "no file name" error.
std::optional<std::string> file_name(std::string_view path) {
  const std::string normal = normalize(path);
  if (normal == "/" || normal == "." || normal.ends_with("..")) return std::nullopt;
  const auto slash = normal.rfind('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

// The extension without its dot; a leading dot alone (".bashrc") is not one.
std::expected<std::string, std::string> extname(std::string_view path) {
  auto name = file_name(path);
  if (!name) return std::unexpected(std::string(kNoFileNameText));
  const auto dot = name->rfind('.');
  // Only the last dot counts, so "archive.tar.gz" has the extension "gz". A name that ends in its
  // dot, such as "name.", has none.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name->size()) {
    return std::unexpected(std::string(kNoExtensionText));
  }
  return name->substr(dot + 1);
}

// The file name, without `ext` ("txt" or ".txt") when it ends with it.
std::expected<std::string, std::string> basename(std::string_view path, const std::optional<std::string>& ext) {
  auto name = file_name(path);
  if (!name) return std::unexpected(std::string(kNoFileNameText));
  if (ext && !ext->empty()) {
    // With the dot put in front, "txt" is cut from "a.txt" but not from "mytxt".
    const std::string suffix = ext->starts_with('.') ? *ext : "." + *ext;
    // The name must be longer than the suffix, so that something is left: ".txt" with "txt" stays
    // ".txt". A name that does not end with the suffix is returned whole, without an error.
    if (name->size() > suffix.size() && name->ends_with(suffix)) name->resize(name->size() - suffix.size());
  }
  return *name;
}

// ----- Base folders -----

std::optional<std::string> absolute_env(const char* name) {
  // An empty variable counts as unset too, since its first character is the terminator and not
  // "/".
  const char* value = std::getenv(name);
  // The XDG rules: relative values are invalid and ignored.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  // Copied at once, because the text getenv points to may change when the environment is modified.
  return std::string(value);
}

// HOME is the only source for the home folder; when it is unset or relative, the lookups that
// depend on it fail as well.
std::optional<std::string> home() { return absolute_env("HOME"); }

// A valid variable wins and needs no HOME; HOME is consulted only for the fallback. With
// XDG_CACHE_HOME unset and HOME=/home/u, the cache root is "/home/u/.cache".
std::optional<std::string> xdg_root(const char* variable, std::string_view fallback_under_home) {
  if (auto set = absolute_env(variable)) return set;
  auto h = home();
  if (!h) return std::nullopt;
  return *h + "/" + std::string(fallback_under_home);
}

// A folder of user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), else $HOME/<fallback>.
std::optional<std::string> user_dir(std::string_view key, std::string_view fallback) {
  // Needed first, both to expand "$HOME" in the file and for the fallback. Without it there is no
  // result, even if the file names an absolute folder.
  auto h = home();
  if (!h) return std::nullopt;
  if (auto config = xdg_root("XDG_CONFIG_HOME", ".config")) {
    // A missing or unreadable file is no error: the loop then reads no line and the fallback
    // applies.
    std::ifstream in(*config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      std::string_view l = line;
      // The key must be followed directly by =" so that a longer key with the same beginning does
      // not match. Comment lines and lines that do not end in a quote are passed over.
      if (!l.starts_with(key) || l.substr(key.size()).substr(0, 2) != "=\"" || !l.ends_with('"')) continue;
      std::string_view value = l.substr(key.size() + 2, l.size() - key.size() - 3);
      // The 5 characters of "$HOME" are replaced by the real folder. Normalizing also removes a
      // trailing slash, so "$HOME/" means the home folder itself. The first usable line ends the
      // search; a relative value is ignored and reading goes on.
      if (value.starts_with("$HOME")) return normalize(*h + std::string(value.substr(5)));
      if (value.starts_with('/')) return normalize(value);
    }
  }
  return *h + "/" + std::string(fallback);
}

// On Linux /proc/self/exe links to the running executable, so the result depends neither on the
// working folder nor on how the program was started.
std::optional<std::string> program_folder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return exe.parent_path().native();
}

// Passes an unknown root through as unknown, so the table entries can wrap `xdg_root` without
// checking it first.
std::optional<std::string> under_identifier(std::optional<std::string> root) {
  if (!root) return std::nullopt;
  return *root + "/" + std::string(manifest::kIdentifier);
}

using Locator = std::optional<std::string> (*)();

// Pairs a name that callers pass with the function that finds its folder. The folder is worked out
// on each call of `locate`, so nothing read from the environment or user-dirs.dirs is cached.
struct BaseDirectory {
  std::string_view name;
  Locator locate;
};

// Lambdas without captures convert to plain function pointers, which lets the table be constexpr.
// The names are matched exactly, including case, and must stay distinct because the first match is
// taken. Several names share one folder, such as "data" and "localData".
constexpr BaseDirectory kBaseDirectories[] = {
    {"appData", [] { return under_identifier(xdg_root("XDG_DATA_HOME", ".local/share")); }},
    {"appLocalData", [] { return under_identifier(xdg_root("XDG_DATA_HOME", ".local/share")); }},
    {"appConfig", [] { return under_identifier(xdg_root("XDG_CONFIG_HOME", ".config")); }},
    {"appCache", [] { return under_identifier(xdg_root("XDG_CACHE_HOME", ".cache")); }},
    {"appLog", [] {
       auto data = under_identifier(xdg_root("XDG_DATA_HOME", ".local/share"));
       return data ? std::optional<std::string>(*data + "/logs") : std::nullopt;
     }},
    {"data", [] { return xdg_root("XDG_DATA_HOME", ".local/share"); }},
    {"localData", [] { return xdg_root("XDG_DATA_HOME", ".local/share"); }},
    {"config", [] { return xdg_root("XDG_CONFIG_HOME", ".config"); }},
    {"cache", [] { return xdg_root("XDG_CACHE_HOME", ".cache"); }},
    {"runtime", [] { return absolute_env("XDG_RUNTIME_DIR"); }},
    {"home", [] { return home(); }},
    {"desktop", [] { return user_dir("XDG_DESKTOP_DIR", "Desktop"); }},
    {"document", [] { return user_dir("XDG_DOCUMENTS_DIR", "Documents"); }},
    {"download", [] { return user_dir("XDG_DOWNLOAD_DIR", "Downloads"); }},
    {"picture", [] { return user_dir("XDG_PICTURES_DIR", "Pictures"); }},
    {"audio", [] { return user_dir("XDG_MUSIC_DIR", "Music"); }},
    {"video", [] { return user_dir("XDG_VIDEOS_DIR", "Videos"); }},
    {"template", [] { return user_dir("XDG_TEMPLATES_DIR", "Templates"); }},
    {"public", [] { return user_dir("XDG_PUBLICSHARE_DIR", "Public"); }},
    {"font", [] {
       auto data = xdg_root("XDG_DATA_HOME", ".local/share");
       return data ? std::optional<std::string>(*data + "/fonts") : std::nullopt;
     }},
    {"temp", [] { return std::optional<std::string>(absolute_env("TMPDIR").value_or("/tmp")); }},
    {"resource", [] { return program_folder(); }},
};

// The type is checked first because get_ref needs a string. The returned pointer leads into the
// static table, so it stays valid and nobody has to free it.
std::expected<const BaseDirectory*, std::string> read_base_directory(const Json& v) {
  if (!v.is_string()) return std::unexpected(commands::invalid_type(v, "a base directory name"));
  for (const auto& d : kBaseDirectories) {
    if (v.get_ref<const std::string&>() == d.name) return &d;
  }
  return std::unexpected(commands::invalid_value(v, "a base directory name"));
}

}  // namespace

// Each entry names its operation, then the function to run, then the readers of its arguments in
// the order of the function's parameters. The helpers above do the work; the lambdas wrap their
// result as JSON or pass the error text on.
void add_path_operations(commands::CommandTable& table) {
  table.add(
      "plugin:path|resolve_directory", Run::Sync,
      [](const BaseDirectory* directory, std::optional<std::string> path) -> Result {
        // The folder may be unknown, for instance when HOME is missing. A path is added with
        // `join`, not `resolve`, so a leading "/" does not replace the base: "/x" under
        // "/home/u/.config" gives "/home/u/.config/x".
        auto base = directory->locate();
        if (!base) return std::unexpected(std::string(kUnknownPathText));
        if (!path || path->empty()) return Json(normalize(*base));
        return Json(join({*base, *path}));
      },
      arg::Record<const BaseDirectory*>{"directory", &read_base_directory}, arg::Optional{arg::String{"path"}});

  table.add(
      "plugin:path|resolve", Run::Sync,
      [](std::vector<std::string> paths) -> Result {
        auto resolved = resolve(paths);
        if (!resolved) return std::unexpected(resolved.error());
        return Json(*resolved);
      },
      arg::Strings{"paths"});

  table.add(
      "plugin:path|normalize", Run::Sync, [](std::string path) -> Result { return Json(normalize(path)); },
      arg::String{"path"});

  table.add(
      "plugin:path|join", Run::Sync, [](std::vector<std::string> paths) -> Result { return Json(join(paths)); },
      arg::Strings{"paths"});

  table.add(
      "plugin:path|dirname", Run::Sync,
      [](std::string path) -> Result {
        auto parent = dirname(path);
        if (!parent) return std::unexpected(parent.error());
        return Json(*parent);
      },
      arg::String{"path"});

  table.add(
      "plugin:path|extname", Run::Sync,
      [](std::string path) -> Result {
        auto ext = extname(path);
        if (!ext) return std::unexpected(ext.error());
        return Json(*ext);
      },
      arg::String{"path"});

  table.add(
      "plugin:path|basename", Run::Sync,
      [](std::string path, std::optional<std::string> ext) -> Result {
        auto name = basename(path, ext);
        if (!name) return std::unexpected(name.error());
        return Json(*name);
      },
      arg::String{"path"}, arg::Optional{arg::String{"ext"}});

  // Looks at the text as given, without normalizing; an empty path and "~/a" both count as
  // relative.
  table.add(
      "plugin:path|is_absolute", Run::Sync, [](std::string path) -> Result { return Json(path.starts_with('/')); },
      arg::String{"path"});
}

}  // namespace velmora::bridge::shell_ops
