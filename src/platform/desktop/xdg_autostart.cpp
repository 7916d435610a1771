/*
 * Manages the login item as one desktop entry file in the user's autostart folder. `enable` builds
 * the entry text, with the command line escaped piece by piece, and writes it; `disable` deletes
 * the file; `is_enabled` reads it back and parses it. No state is kept between calls beyond the
 * program path and its arguments, so edits made by the desktop or the user show up on the next
 * query.
 */
#include "platform/desktop/xdg_autostart.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "lib/atomic_file.hpp"

namespace velmora::platform::desktop {
namespace fs = std::filesystem;

namespace {

// Characters that make an argument need quotes in an Exec line.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Returns a view into the caller's text, which must outlive it. A carriage return is dropped only
// at the end, where a CRLF line leaves one.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The escapes of a string value; applied after the quoting rule, undone before it.
std::string escape_string_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::expected<fs::path, std::string> running_program() {
  std::error_code error;
  auto program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("cannot find the running program: " + error.message());
  return program;
}

std::expected<fs::path, std::string> autostart_folder() {
  // A relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return fs::path(xdg) / "autostart";
  }
  const char* home = std::getenv("HOME");
  // The fallback has to be absolute as well; otherwise the entry would land relative to the
  // working directory.
  if (home == nullptr || home[0] != '/') return std::unexpected(std::string("HOME is not an absolute path"));
  return fs::path(home) / ".config" / "autostart";
}

std::string exec_argument(std::string_view argument, bool always_quote) {
  std::string quoted;
  // An empty argument needs quotes too, or it would vanish from the command line.
  const bool needs_quotes =
      always_quote || argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  if (needs_quotes) {
    quoted += '"';
    for (char c : argument) {
      // Inside double quotes these four characters take a backslash; other reserved ones need only
      // the quotes.
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  } else {
    quoted.assign(argument);
  }
  // "%" starts a field code; a literal one is written twice.
  std::string out;
  // The order matters: the string escapes double the backslashes that quoting added, so a$b
  // becomes "a\\$b" with its quotes. A percent sign is not reserved, so 50% becomes 50%% without
  // quotes.
  for (char c : escape_string_value(quoted)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string autostart_entry(const fs::path& program, const std::vector<std::string>& arguments) {
  // The program path is always quoted: install folders may hold blanks.
  std::string exec = exec_argument(program.native(), true);
  for (const auto& a : arguments) exec.append(" ").append(exec_argument(a));
  std::string out = "[Desktop Entry]\n";
  out += "Type=Application\n";
  out += "Name=Pemblor\n";
  out += "Exec=" + exec + "\n";
  out += "Terminal=false\n";
  out += "X-GNOME-Autostart-enabled=true\n";
  return out;
}

// Reads the text line by line and stops at the first key that switches the entry off. Without such
// a key, the result is whether the group was found, so empty text gives false.
bool entry_enabled(std::string_view text) {
  bool in_entry = false;
  bool seen_entry = false;
  std::istringstream lines{std::string(text)};
  std::string raw;
  while (std::getline(lines, raw)) {
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Another group header ends the entry's own group, so a "Hidden=true" under it has no
      // effect.
      in_entry = line == "[Desktop Entry]";
      seen_entry = seen_entry || in_entry;
      continue;
    }
    if (!in_entry) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    // Both names and values are compared exactly, including case: "Hidden=True" does not switch
    // the entry off.
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  return seen_entry;
}

XdgAutostart::XdgAutostart(fs::path program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

std::expected<void, std::string> XdgAutostart::enable() {
  auto folder = autostart_folder();
  if (!folder) return std::unexpected(std::move(folder.error()));
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return std::unexpected("cannot create " + folder->native() + ": " + error.message());
  // An entry that was switched off is overwritten as a whole, which turns it on again.
  return lib::write_text_atomically(*folder / kAutostartEntryName, autostart_entry(program_, arguments_));
}

std::expected<void, std::string> XdgAutostart::disable() {
  auto folder = autostart_folder();
  if (!folder) return std::unexpected(std::move(folder.error()));
  std::error_code error;
  // Removing a missing file reports no error, so disabling twice succeeds.
  fs::remove(*folder / kAutostartEntryName, error);
  if (error) return std::unexpected("cannot remove the autostart entry: " + error.message());
  return {};
}

std::expected<bool, std::string> XdgAutostart::is_enabled() const {
  auto folder = autostart_folder();
  if (!folder) return std::unexpected(std::move(folder.error()));
  const fs::path entry = *folder / kAutostartEntryName;
  std::error_code error;
  if (!fs::exists(entry, error)) {
    // `exists` also returns false when the check itself fails; the error code tells that apart
    // from a missing entry, which simply means not enabled.
    if (error) return std::unexpected("cannot read the autostart entry: " + error.message());
    return false;
  }
  std::ifstream in(entry, std::ios::binary);
  if (!in) return std::unexpected(std::string("cannot read the autostart entry"));
  std::ostringstream text;
  // An empty file inserts nothing, and the empty text then counts as not enabled.
  text << in.rdbuf();
  return entry_enabled(text.str());
}

}  // namespace velmora::platform::desktop
