// The text form of global hotkeys: parse_hotkey and GlobalHotkey::id (platform/global_shortcuts.hpp).
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/global_shortcuts.hpp"

namespace velmora::platform {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Named keys: accepted spellings (lower case) and the one name the hotkey keeps.
struct NamedKey {
  std::string_view spelling;
  std::string_view name;
};

// Several spellings share one name, so "esc" and "escape" give the same hotkey and the same id.
// Spellings must stay lower case, since `key_name` compares them with folded text.
constexpr std::array kNamedKeys{
    NamedKey{"space", "Space"},         NamedKey{"enter", "Enter"},         NamedKey{"return", "Enter"},
    NamedKey{"tab", "Tab"},             NamedKey{"escape", "Escape"},       NamedKey{"esc", "Escape"},
    NamedKey{"backspace", "Backspace"}, NamedKey{"delete", "Delete"},       NamedKey{"insert", "Insert"},
    NamedKey{"home", "Home"},           NamedKey{"end", "End"},             NamedKey{"pageup", "PageUp"},
    NamedKey{"pagedown", "PageDown"},   NamedKey{"arrowup", "ArrowUp"},     NamedKey{"up", "ArrowUp"},
    NamedKey{"arrowdown", "ArrowDown"}, NamedKey{"down", "ArrowDown"},     NamedKey{"arrowleft", "ArrowLeft"},
    NamedKey{"left", "ArrowLeft"},      NamedKey{"arrowright", "ArrowRight"}, NamedKey{"right", "ArrowRight"},
};

// Turns the last part of a hotkey into the name that is kept: a single printable ASCII character
// in upper case, a named key, or F1 to F24.
std::optional<std::string> key_name(std::string_view part) {
  if (part.size() == 1) {
    const auto c = static_cast<unsigned char>(part[0]);
    // Leaves 0x21 to 0x7e: the space must be spelt "space", and single control or non-ASCII bytes
    // are refused.
    if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    return std::string(1, static_cast<char>(std::toupper(c)));
  }
  const std::string folded = lower(part);
  for (const auto& named : kNamedKeys) {
    if (named.spelling == folded) return std::string(named.name);
  }
  // One-character parts have returned above, so an "f" here has something after it, and the size
  // limit leaves at most two digits for stoi. Empty text fails on folded[0], which is then the
  // terminating null.
  if (folded.size() <= 3 && folded[0] == 'f' && std::ranges::all_of(folded.substr(1), ::isdigit)) {
    const int number = std::stoi(folded.substr(1));
    // "f5" becomes "F5"; "f05", "f0" and "f25" are refused.
    if (number >= 1 && number <= 24 && folded[1] != '0') return "F" + std::to_string(number);
  }
  return std::nullopt;
}

}  // namespace

// The modifier order is fixed, so the order typed does not matter: "shift+ctrl+esc" parses to a
// hotkey whose id is "Ctrl+Shift+Escape".
std::string GlobalHotkey::id() const {
  std::string out;
  if (control) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  if (super) out += "Super+";
  return out + key;
}

std::expected<GlobalHotkey, std::string> parse_hotkey(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto plus = text.find('+', start);
    // Empty parts are kept: "ctrl++" gives "ctrl" and two empty parts, and fails because the
    // middle one is no modifier. Empty input gives one empty part, so parts.back() below has an
    // element.
    parts.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  GlobalHotkey hotkey;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string word = lower(parts[i]);
    bool* flag = nullptr;
    if (word == "shift") flag = &hotkey.shift;
    else if (word == "control" || word == "ctrl") flag = &hotkey.control;
    else if (word == "alt" || word == "option") flag = &hotkey.alt;
    else if (word == "super" || word == "cmd" || word == "command") flag = &hotkey.super;
    if (flag == nullptr) return std::unexpected("无法识别的修饰键：" + std::string(parts[i]));
    // Different spellings of one modifier share a flag, so "ctrl+control+a" is refused as a
    // repeat.
    if (*flag) return std::unexpected("修饰键重复：" + std::string(parts[i]));
    *flag = true;
  }
  auto key = key_name(parts.back());
  if (!key) return std::unexpected("无法识别的按键：" + std::string(parts.back()));
  hotkey.key = std::move(*key);
  return hotkey;
}

}  // namespace velmora::platform
