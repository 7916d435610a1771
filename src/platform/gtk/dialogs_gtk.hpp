// Dialogs on GTK: GtkMessageDialog for messages, GtkFileChooserNative (the desktop portal when
// there is one, else GTK's own chooser) for open and save. Each is modal for the window of the
// given label (found among the toplevel windows by the label of its web view) and answers from
// its response signal on the main thread. A dialog destroyed without a response (its parent
// went away) answers as dismissed.
//
// When the event loop has ended nobody can answer a dialog any more: `close_all` (called by the
// run routine then, before the runtime joins its tasks; the destructor calls it too) answers every
// dialog still open, or never shown, "dialog closed", and every later request at once, so no task
// waits for a dialog forever.
//
// Threading: message/open/save/close_all from any thread (the dialog is posted to the GTK main
// context, like all window work); the destructor on the main thread after the event loop ended.
#pragma once

#include <memory>

#include "platform/dialogs.hpp"

namespace velmora::platform::gtk {

class GtkDialogs final : public Dialogs {
 public:
  GtkDialogs();
  ~GtkDialogs() override;
  GtkDialogs(const GtkDialogs&) = delete;
  GtkDialogs& operator=(const GtkDialogs&) = delete;

  void message(std::string_view parent_label, MessageDialog dialog, std::function<void(MessageResult)> done) override;
  void open(std::string_view parent_label, OpenDialog dialog, std::function<void(OpenAnswer)> done) override;
  void save(std::string_view parent_label, SaveDialog dialog, std::function<void(SaveAnswer)> done) override;

  void close_all();

  struct Waiting;

 private:
  std::shared_ptr<Waiting> waiting_;
};

}  // namespace velmora::platform::gtk
