/*
 * Keeps the hotkeys registered with the desktop, the bindings in memory and the settings file in
 * step. Bindings come from the file at start-up or from a caller later, and are parsed into a pair
 * of hotkeys with the same indexes as kGlobalActions. A change then withdraws the old hotkeys,
 * registers the new ones, saves the file and stores the bindings; a failure on the way undoes the
 * earlier steps. The settings to announce are copied under the mutex and sent after it is
 * released.
 */
#include "global_shortcuts/shortcut_settings.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "lib/atomic_file.hpp"
#include "lib/json_value_text.hpp"
#include "lib/private_folder.hpp"

namespace velmora::global_shortcuts {
namespace {

using platform::GlobalHotkey;

constexpr std::string_view kInvalidSettings = "快捷键设置不正确";
constexpr std::string_view kIdenticalPair = "两个全局快捷键不能相同";
constexpr std::string_view kOccupiedOpen = "快捷键被系统或其他应用占用，请更换组合（";
constexpr std::string_view kOccupiedClose = "）";
constexpr std::string_view kNotSaved = "快捷键未能保存：";
constexpr std::string_view kRestoreFailed = "；恢复原快捷键失败：";
constexpr std::string_view kLost = "快捷键未能恢复，请重新设置组合";

bool ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Sizes are in bytes and the limits themselves still pass: 64 bindings are accepted, 65 are not.
// Bindings other than the two global ones get no further check.
bool within_limits(const Bindings& bindings) {
  if (bindings.size() > kMaxBindings) return false;
  for (const auto& [id, combination] : bindings) {
    if (id.size() > kMaxIdBytes || combination.size() > kMaxCombinationBytes || !ascii(combination)) return false;
  }
  return true;
}

std::string_view id_of(std::size_t index) { return kGlobalActions[index].id; }

// The registration of one global shortcut with its action; the desktop's refusal in the wording the
// settings page shows.
std::expected<void, std::string> register_global_shortcut(ShortcutServices services, ShortcutSettingsState& state,
                                                          const GlobalHotkey& hotkey, std::size_t index) {
  // The handler keeps a reference to state, so state must outlive the registration. It reads only
  // on_pressed, which is const, and so needs no lock when the key is pressed.
  auto registered = services.facility.register_hotkey(hotkey, [&state, index] {
    if (state.on_pressed) state.on_pressed(index);
  });
  if (!registered) return std::unexpected(std::string(kOccupiedOpen) + registered.error() + std::string(kOccupiedClose));
  return {};
}

std::expected<void, std::string> save_settings(const std::filesystem::path& path, const Bindings& bindings) {
  if (auto made = lib::create_private_folders(path.parent_path()); !made) return std::unexpected(made.error());
  // Errors are left empty in the file, since they describe this run's registrations and are worked
  // out again at start-up.
  const ShortcutSettings saved{bindings, {}};
  return lib::write_text_atomically(path, settings_json(saved).dump());
}

// After a failed change: the old shortcuts that are not working now are marked, unless recording
// has them unregistered on purpose.
void mark_lost_shortcuts(ShortcutServices services, ShortcutSettingsState& state, const HotkeyPair& old) {
  if (state.recording.load()) return;
  for (std::size_t i = 0; i < old.size(); ++i) {
    // Asks the facility rather than relying on the restore results, so an unchanged shortcut that
    // is not working is marked as well.
    if (!services.facility.is_registered(old[i])) state.errors[std::string(id_of(i))] = std::string(kLost);
  }
}

void announce(ShortcutServices services, const ShortcutSettings& settings) {
  if (services.events != nullptr) services.events->emit_all(kChangedEvent, nlohmann::json(settings_json(settings)));
}

}  // namespace

nlohmann::ordered_json settings_json(const ShortcutSettings& settings) {
  nlohmann::ordered_json bindings = nlohmann::ordered_json::object();
  for (const auto& [id, combination] : settings.bindings) bindings[id] = combination;
  nlohmann::ordered_json errors = nlohmann::ordered_json::object();
  for (const auto& [id, text] : settings.errors) errors[id] = text;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["bindings"] = std::move(bindings);
  out["errors"] = std::move(errors);
  return out;
}

// Splits at each plus sign and joins the parts again, changing only a part that is exactly Meta:
// "Meta+Shift+K" becomes "Super+Shift+K", while "Metal+K" stays. Empty parts survive, so "Ctrl++"
// reaches the parser as "Ctrl++" and the parser alone decides on it.
std::expected<GlobalHotkey, std::string> normalize_accelerator(std::string_view text) {
  std::string joined;
  std::size_t start = 0;
  while (true) {
    const auto plus = text.find('+', start);
    const auto part = text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    joined += part == "Meta" ? std::string_view("Super") : part;
    if (plus == std::string_view::npos) break;
    joined += '+';
    start = plus + 1;
  }
  return platform::parse_hotkey(joined);
}

std::expected<HotkeyPair, std::string> normalize_shortcut_bindings(const Bindings& bindings) {
  HotkeyPair pair;
  for (std::size_t i = 0; i < kGlobalActions.size(); ++i) {
    const auto& action = kGlobalActions[i];
    auto it = bindings.find(std::string(action.id));
    auto hotkey = normalize_accelerator(it == bindings.end() ? action.default_combination : std::string_view(it->second));
    if (!hotkey) return std::unexpected(std::string(action.format_error));
    pair[i] = std::move(*hotkey);
  }
  // Compared after parsing, so "Meta+K" and "Super+K" are identical, as both give the parser the
  // same text. A default can collide too, when quickAdd is set to Ctrl+Shift+Space and showPanel
  // is absent.
  if (pair[0] == pair[1]) return std::unexpected(std::string(kIdenticalPair));
  return pair;
}

ShortcutSettings shortcut_settings_snapshot(ShortcutSettingsState& state) {
  std::lock_guard lock(state.mutex);
  return {state.bindings, state.errors};
}

std::expected<ShortcutSettings, std::string> update_shortcut_settings(ShortcutServices services,
                                                                      ShortcutSettingsState& state, Bindings next) {
  if (!within_limits(next)) return std::unexpected(std::string(kInvalidSettings));
  auto fresh = normalize_shortcut_bindings(next);
  if (!fresh) return std::unexpected(fresh.error());

  ShortcutSettings copy;
  {
    std::lock_guard lock(state.mutex);
    auto old = normalize_shortcut_bindings(state.bindings);
    if (!old) return std::unexpected(old.error());

    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < old->size(); ++i) {
      // Only a different hotkey is touched at the desktop. A new spelling of the same one, or a
      // change to a shortcut that is not global, leaves this list empty and goes straight to
      // saving.
      if ((*old)[i] != (*fresh)[i]) changed.push_back(i);
    }

    // Withdraw the old combinations first, so that two shortcuts may trade places.
    std::vector<std::size_t> withdrawn;
    for (std::size_t i : changed) {
      // A combination that is not registered, because it was occupied or recording has suspended
      // it, stays out of withdrawn, so the rollback does not try to register it.
      if (!services.facility.is_registered((*old)[i])) continue;
      if (auto released = services.facility.unregister_hotkey((*old)[i]); !released) {
        for (std::size_t j : withdrawn) (void)register_global_shortcut(services, state, (*old)[j], j);
        mark_lost_shortcuts(services, state, *old);
        return std::unexpected(released.error());
      }
      withdrawn.push_back(i);
    }

    std::vector<std::size_t> added;
    std::optional<std::string> failure;
    for (std::size_t i : changed) {
      if (auto registered = register_global_shortcut(services, state, (*fresh)[i], i); !registered) {
        failure = registered.error();
        break;
      }
      added.push_back(i);
    }
    if (!failure) {
      // Saving comes after registering, so a combination the desktop refuses here does not get
      // into the file. The texts are saved as sent, not in their parsed form.
      if (auto saved = save_settings(state.path, next); !saved) failure = std::string(kNotSaved) + saved.error();
    }
    if (failure) {
      // The new hotkeys must go before the old ones return: after a swap from A, B to B, A, index
      // 1 would still hold A when index 0 asks for it back.
      for (std::size_t i : added) (void)services.facility.unregister_hotkey((*fresh)[i]);
      for (std::size_t i : withdrawn) {
        if (auto restored = register_global_shortcut(services, state, (*old)[i], i); !restored) {
          *failure += std::string(kRestoreFailed) + restored.error();
        }
      }
      mark_lost_shortcuts(services, state, *old);
      return std::unexpected(std::move(*failure));
    }

    state.bindings = std::move(next);
    // The error of an unchanged shortcut stays, since nothing was registered for it here.
    for (std::size_t i : changed) state.errors.erase(std::string(id_of(i)));
    copy = {state.bindings, state.errors};
  }
  announce(services, copy);
  return copy;
}

std::expected<void, std::string> set_shortcut_recording(ShortcutServices services, ShortcutSettingsState& state,
                                                        bool active) {
  std::vector<std::string> failures;
  ShortcutSettings copy;
  {
    std::lock_guard lock(state.mutex);
    if (state.recording.load() == active) return {};
    auto pair = normalize_shortcut_bindings(state.bindings);
    if (!pair) return std::unexpected(pair.error());

    if (active) {
      std::vector<std::size_t> withdrawn;
      for (std::size_t i = 0; i < pair->size(); ++i) {
        if (!services.facility.is_registered((*pair)[i])) continue;
        if (auto released = services.facility.unregister_hotkey((*pair)[i]); !released) {
          // Puts back what this call has withdrawn so far; the recording flag is still false and
          // is set only once both shortcuts are out of the way.
          for (std::size_t j : withdrawn) (void)register_global_shortcut(services, state, (*pair)[j], j);
          return std::unexpected(released.error());
        }
        withdrawn.push_back(i);
      }
      state.recording.store(true);
      return {};
    }

    // Cleared before the registrations and left cleared even if some fail: recording is over
    // either way, and each failure is kept under its id.
    state.recording.store(false);
    for (std::size_t i = 0; i < pair->size(); ++i) {
      const std::string id(id_of(i));
      // An update during recording may have registered this one already, so it is not registered a
      // second time.
      if (services.facility.is_registered((*pair)[i])) {
        state.errors.erase(id);
      } else if (auto registered = register_global_shortcut(services, state, (*pair)[i], i); registered) {
        state.errors.erase(id);
      } else {
        state.errors[id] = registered.error();
        failures.push_back(registered.error());
      }
    }
    copy = {state.bindings, state.errors};
  }
  announce(services, copy);
  if (failures.empty()) return {};
  std::string joined;
  for (const auto& text : failures) joined += (joined.empty() ? "" : "；") + text;
  return std::unexpected(std::move(joined));
}

// Parsing with exceptions turned off marks bad text as discarded, so damaged settings end as empty
// bindings instead of an exception.
Bindings stored_bindings(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return {};
  auto it = parsed.find("bindings");
  if (it == parsed.end()) return {};
  auto bindings = read_bindings(*it);
  return bindings ? std::move(*bindings) : Bindings{};
}

std::expected<Bindings, std::string> read_bindings(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(lib::invalid_type(value, "a map"));
  Bindings bindings;
  for (const auto& [id, combination] : value.items()) {
    if (!combination.is_string()) return std::unexpected(lib::invalid_type(combination, "a string"));
    bindings.emplace(id, combination.get<std::string>());
  }
  return bindings;
}

void restore_global_shortcuts(ShortcutServices services, ShortcutSettingsState& state) {
  Bindings bindings;
  if (std::ifstream file(state.path, std::ios::binary); file) {
    std::ostringstream text;
    text << file.rdbuf();
    bindings = stored_bindings(text.str());
  }
  // One unusable global combination, or two equal ones, discards all the stored bindings,
  // including those that are not global.
  if (!normalize_shortcut_bindings(bindings)) bindings.clear();
  // emplace leaves an id that is already present alone, so this fills in only the missing
  // defaults.
  for (const auto& action : kGlobalActions) bindings.emplace(std::string(action.id), std::string(action.default_combination));
  auto pair = normalize_shortcut_bindings(bindings);

  std::lock_guard lock(state.mutex);
  state.recording.store(false);
  state.errors.clear();
  if (pair) {
    for (std::size_t i = 0; i < pair->size(); ++i) {
      // A failure of one shortcut does not stop the other, and its binding is kept, so the
      // settings hold the wanted combination beside its problem.
      if (auto registered = register_global_shortcut(services, state, (*pair)[i], i); !registered) {
        state.errors[std::string(id_of(i))] = registered.error();
      }
    }
  }
  state.bindings = std::move(bindings);
}

}  // namespace velmora::global_shortcuts
