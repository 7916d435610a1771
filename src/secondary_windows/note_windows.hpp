// The note windows that are open, by label ("note-…") with the note each one shows, and the relay
// of their requests to the main window and of its replies back. Windows are registered when a note
// window is built and forgotten when it is gone.
//
// Thread-safe: the registry has its own lock, never held while a window is destroyed or an event
// is sent.
#pragma once

#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/app_handle.hpp"

namespace velmora::secondary_windows {

inline constexpr char kNoteWindowGoneText[] = "便签窗口已关闭或账号已切换";
inline constexpr char kBadNoteRequestIdText[] = "便签请求标识无效";
inline constexpr char kNoteReplyFromMainOnlyText[] = "仅主面板可提交便签回复";
inline constexpr char kNoteWindowRequestEvent[] = "note-window-request";
inline constexpr char kNoteWindowReplyEvent[] = "note-window-reply";

class NoteWindows {
 public:
  void add(std::string label, std::string note_id);
  void forget(std::string_view label);
  // The note id of the window, or kNoteWindowGoneText.
  std::expected<std::string, std::string> lookup(std::string_view label) const;
  std::vector<std::string> labels() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> notes_;
};

// `notes` may be null (no note window was ever registered).
std::expected<std::string, std::string> lookup_note_window(const NoteWindows* notes, std::string_view label);

// From a note window: sends "note-window-request" {label, noteId, request} to `main`.
std::expected<void, std::string> note_window_request(commands::AppHandle app, const NoteWindows* notes,
                                                     std::string_view caller, const nlohmann::json& request);
// From `main`: sends the reply to the note window `label`.
std::expected<void, std::string> reply_note_window(commands::AppHandle app, const NoteWindows* notes,
                                                   std::string_view caller, std::string_view label,
                                                   const nlohmann::json& reply);

// Destroys every registered note window and forgets it; stops at the first window that cannot be
// destroyed (it and the ones after it stay registered).
std::expected<void, std::string> close_all_note_windows(commands::AppHandle app, NoteWindows* notes);

}  // namespace velmora::secondary_windows
