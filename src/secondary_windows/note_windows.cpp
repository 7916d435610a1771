/*
 * Keeps a locked table from window label to note id and uses it to pass messages between note
 * windows and the main window. A request goes from a registered window to "main" with its label
 * and note id; the reply comes back by that label. Both fail once the label has been forgotten.
 */
#include "secondary_windows/note_windows.hpp"

#include "platform/shell.hpp"

namespace velmora::secondary_windows {
namespace {

using Unexpected = std::unexpected<std::string>;

constexpr std::size_t kMaxRequestIdBytes = 128;

}  // namespace

// Adding a label again replaces its note id.
void NoteWindows::add(std::string label, std::string note_id) {
  std::lock_guard lock(mutex_);
  notes_.insert_or_assign(std::move(label), std::move(note_id));
}

void NoteWindows::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = notes_.find(label); it != notes_.end()) notes_.erase(it);
}

// Returns a copy, which stays valid after the lock is released.
std::expected<std::string, std::string> NoteWindows::lookup(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = notes_.find(label);
  if (it == notes_.end()) return Unexpected(kNoteWindowGoneText);
  return it->second;
}

std::vector<std::string> NoteWindows::labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  labels.reserve(notes_.size());
  for (const auto& [label, note] : notes_) labels.push_back(label);
  return labels;
}

std::expected<std::string, std::string> lookup_note_window(const NoteWindows* notes, std::string_view label) {
  if (notes == nullptr) return Unexpected(kNoteWindowGoneText);
  return notes->lookup(label);
}

std::expected<void, std::string> note_window_request(commands::AppHandle app, const NoteWindows* notes,
                                                     std::string_view caller, const nlohmann::json& request) {
  auto note_id = lookup_note_window(notes, caller);
  if (!note_id) return Unexpected(std::move(note_id.error()));
  // A request must be an object with a string id. The limit counts bytes, not characters: 42
  // three-byte characters (126) pass, 43 (129) do not.
  const auto id = request.is_object() ? request.find("id") : request.end();
  if (!request.is_object() || id == request.end() || !id->is_string() ||
      id->get_ref<const std::string&>().size() > kMaxRequestIdBytes) {
    return Unexpected(kBadNoteRequestIdText);
  }
  // Label and note id come from the caller and the table, so the page cannot name another note
  // through its request.
  return app.shell->emit_to("main", kNoteWindowRequestEvent,
                            nlohmann::json{{"label", caller}, {"noteId", *note_id}, {"request", request}});
}

std::expected<void, std::string> reply_note_window(commands::AppHandle app, const NoteWindows* notes,
                                                   std::string_view caller, std::string_view label,
                                                   const nlohmann::json& reply) {
  if (caller != "main") return Unexpected(kNoteReplyFromMainOnlyText);
  if (auto note_id = lookup_note_window(notes, label); !note_id) return Unexpected(std::move(note_id.error()));
  return app.shell->emit_to(label, kNoteWindowReplyEvent, reply);
}

std::expected<void, std::string> close_all_note_windows(commands::AppHandle app, NoteWindows* notes) {
  if (notes == nullptr) return {};
  // Walks a copy of the labels, so forgetting one does not disturb the loop and no lock is held
  // while a window is destroyed. The first failure stops it; that label and the rest stay
  // registered for another call.
  for (const std::string& label : notes->labels()) {
    if (app.shell->window_exists(label)) {
      if (auto destroyed = app.shell->destroy_window(label); !destroyed) return destroyed;
    }
    notes->forget(label);
  }
  return {};
}

}  // namespace velmora::secondary_windows
