// Dialogs that wait for the user: a message with a set of buttons, choosing files or folders to
// open, choosing where to save. Each is modal for the window of the given label and answers
// through `done`, exactly once, when the user has responded (or the dialog could not be shown).
// No GTK type appears here.
//
// Threading: the methods may be called from any thread and return at once; `done` runs later
// (the gtk implementation calls it on the main thread from the dialog's response). A caller must
// never wait for `done` on the main thread.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

enum class MessageKind { info, warning, error };

// The buttons of a message dialog, in the order they are shown.
enum class MessageButtons { ok, ok_cancel, yes_no, yes_no_cancel };

// The button the user chose. Closing the dialog without a button counts as the set's way out:
// cancel when the set has one, else no, else ok (see `dismissal_of`).
enum class MessageAnswer { ok, cancel, yes, no };

struct MessageDialog {
  std::string title;
  std::string text;
  MessageKind kind = MessageKind::info;
  MessageButtons buttons = MessageButtons::ok;
};

// A file type offered in a file dialog: a display name and extensions without the dot ("png").
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenDialog {
  std::string title;
  bool directory = false;  // choose folders instead of files
  bool multiple = false;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;  // a folder to start in, or a file to preselect
};

struct SaveDialog {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;  // a folder to start in, or a suggested file path
};

// nullopt: the user cancelled.
using OpenAnswer = std::expected<std::optional<std::vector<std::string>>, std::string>;
using SaveAnswer = std::expected<std::optional<std::string>, std::string>;
using MessageResult = std::expected<MessageAnswer, std::string>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual void message(std::string_view parent_label, MessageDialog dialog, std::function<void(MessageResult)> done) = 0;
  virtual void open(std::string_view parent_label, OpenDialog dialog, std::function<void(OpenAnswer)> done) = 0;
  virtual void save(std::string_view parent_label, SaveDialog dialog, std::function<void(SaveAnswer)> done) = 0;
};

// The answer of a message dialog closed without choosing a button.
inline MessageAnswer dismissal_of(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::ok_cancel:
    case MessageButtons::yes_no_cancel:
      return MessageAnswer::cancel;
    case MessageButtons::yes_no:
      return MessageAnswer::no;
    case MessageButtons::ok:
      break;
  }
  return MessageAnswer::ok;
}

// The text of a dialog that could not be answered because the application is closing.
inline constexpr std::string_view kDialogClosedText = "dialog closed";

}  // namespace velmora::platform
