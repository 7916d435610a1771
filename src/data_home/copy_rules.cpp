/*
 * Decides by entry name alone what a data tree copy leaves out and what a removal must spare, and
 * by error code whether a file operation is worth retrying. The name checks take a single file
 * name, not a path, and compare it with fixed tables, either whole or by its ending. Nothing here
 * touches the disk or keeps state.
 */
#include "data_home/copy_rules.hpp"

#include <array>
#include <cerrno>

namespace velmora::data_home {
namespace {

// Compared byte for byte, so "Session-Locked" would be copied.
constexpr std::array<std::string_view, 5> kExactSkips = {"data-home.txt", "data-home-move.json", ".pemblor-moving",
                                                         "relocate-hold-locked", "session-locked"};

// Whole names in any ASCII case: "gpucache" is skipped, "GPUCache2" is not. The array size is part
// of the type, so it must grow with an added entry.
constexpr std::array<std::string_view, 29> kCaseFreeSkips = {
    "EBWebView",       "WebView2",          "webview",          "Cache",           "Code Cache",
    "GPUCache",        "GrShaderCache",     "ShaderCache",      "DawnCache",       "DawnWebGPUCache",
    "DawnGraphiteCache", "Local Storage",   "Session Storage",  "IndexedDB",       "Service Worker",
    "Extension State", "Crashpad",          "blob_storage",     "databases",       "shared_proto_db",
    "VideoDecodeStats", "WebStorage",       "Network",          "Cookies",         "Preferences",
    "Secure Preferences", "Local State",    "LOCK",             "lockfile"};

constexpr std::array<std::string_view, 3> kSkippedSuffixes = {"-wal", "-shm", "-journal"};

constexpr std::array<std::string_view, 2> kKeptSuffixes = {".pbldata", ".pblbackup"};

// Folds A to Z only, whatever the locale; bytes of non-ASCII UTF-8 characters pass through
// unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// The size test must come first, because the subtraction would wrap around for a name shorter than
// the suffix. A name that is nothing but the suffix matches.
bool ends_with_ignoring_ascii_case(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && equals_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

bool is_skipped_in_copy(std::string_view name) {
  for (std::string_view skip : kExactSkips) {
    if (name == skip) return true;
  }
  for (std::string_view skip : kCaseFreeSkips) {
    if (equals_ignoring_ascii_case(name, skip)) return true;
  }
  // Case matters here: "main.db-wal" is left out, "main.db-WAL" is copied.
  for (std::string_view suffix : kSkippedSuffixes) {
    if (name.ends_with(suffix)) return true;
  }
  return false;
}

bool is_kept_in_removal(std::string_view name) {
  for (std::string_view suffix : kKeptSuffixes) {
    if (ends_with_ignoring_ascii_case(name, suffix)) return true;
  }
  return false;
}

// Error numbers have these meanings only in the system and generic categories, so an equal number
// from another category is not treated as busy.
bool is_busy_error(const std::error_code& error) {
  if (error.category() != std::system_category() && error.category() != std::generic_category()) return false;
  switch (error.value()) {
    case EPERM:
    case EIO:
    case EACCES:
    case EPIPE:
    case EDOM:
    case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace velmora::data_home
