/*
 * Turns each dialog request into a reply that can be answered once, registers it in a shared list
 * of waiting closers, and posts the building of the GTK dialog to the main context. The dialog's
 * signal handlers and `close_all` then compete to answer, and the first one wins. Registration
 * comes before posting, so a request whose dialog has not been built yet can still be closed.
 * Handler state lives on the heap and is freed by the GTK signal that ends its dialog.
 */
#include "platform/gtk/dialogs_gtk.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/window_labels.hpp"

namespace velmora::platform::gtk {

// The dialogs not yet answered, each by the function that answers it "dialog closed".
struct GtkDialogs::Waiting {
  std::mutex mutex;
  std::uint64_t next = 1;
  std::map<std::uint64_t, std::function<void()>> closers;
  bool closed = false;  // after close_all: requests are answered at once

  // False when closed: the caller answers itself.
  bool add(std::function<void()> closer, std::uint64_t& id) {
    std::lock_guard lock(mutex);
    if (closed) return false;
    id = next++;
    closers.emplace(id, std::move(closer));
    return true;
  }
  void remove(std::uint64_t id) {
    std::lock_guard lock(mutex);
    closers.erase(id);
  }
  void close_all() {
    std::map<std::uint64_t, std::function<void()>> open;
    {
      std::lock_guard lock(mutex);
      closed = true;
      // The closers are taken out and run without the lock: each one answers its reply, which
      // calls `remove` and locks this mutex again. By then the shared map is empty, so that erase
      // finds nothing.
      open.swap(closers);
    }
    for (auto& [id, close] : open) close();
  }
};

namespace {


// One request's answer: given once, whoever comes first (the dialog or the closing).
template <class Answer>
struct Reply {
  std::function<void(Answer)> done;
  std::shared_ptr<GtkDialogs::Waiting> waiting;
  std::uint64_t id = 0;
  std::atomic<bool> answered{false};

  void give(Answer answer) {
    // The exchange lets exactly one caller through, even when the main thread and `close_all`
    // answer at the same moment. `done` runs on the winner's thread.
    if (answered.exchange(true)) return;
    // A reply refused by `add` still has id 0. Real ids start at 1, so this erases nothing for it.
    waiting->remove(id);
    done(std::move(answer));
  }
};

// Null when dialogs are closed: `done` has then been answered "dialog closed".
template <class Answer>
std::shared_ptr<Reply<Answer>> make_reply(std::function<void(Answer)> done, std::shared_ptr<GtkDialogs::Waiting> waiting) {
  auto reply = std::make_shared<Reply<Answer>>();
  reply->done = std::move(done);
  reply->waiting = waiting;
  // The closer holds the reply weakly: the reply owns `waiting`, which owns the closer, and a
  // strong pointer would close that cycle and keep an unanswered reply alive.
  std::weak_ptr<Reply<Answer>> weak = reply;
  const bool waits = waiting->add(
      [weak] {
        if (auto r = weak.lock()) r->give(Answer(std::unexpected(std::string(kDialogClosedText))));
      },
      reply->id);
  if (!waits) {
    reply->give(Answer(std::unexpected(std::string(kDialogClosedText))));
    return nullptr;
  }
  return reply;
}

// ----- Message dialogs -----

struct MessageState {
  std::shared_ptr<Reply<MessageResult>> reply;
  MessageButtons buttons;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<MessageState*>(data);
  // Responses without a case below, such as the window being closed, keep this dismissal answer
  // for the button set.
  MessageAnswer answer = dismissal_of(state->buttons);
  switch (response) {
    case GTK_RESPONSE_OK: answer = MessageAnswer::ok; break;
    case GTK_RESPONSE_CANCEL: answer = MessageAnswer::cancel; break;
    case GTK_RESPONSE_YES: answer = MessageAnswer::yes; break;
    case GTK_RESPONSE_NO: answer = MessageAnswer::no; break;
    default: break;
  }
  // Must come before the destroy, which runs `on_message_destroyed`. After a click on Yes, `yes`
  // is given first and the dismissal that follows is ignored; in the other order the dismissal
  // would win. `state` may be freed by the destroy, so it is not touched afterwards.
  state->reply->give(answer);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The dialog goes, answered or not (destroyed with its parent: dismissed).
void on_message_destroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<MessageState*>(data);
  state->reply->give(dismissal_of(state->buttons));
}

void free_message_state(gpointer data, GClosure*) { delete static_cast<MessageState*>(data); }

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning: return GTK_MESSAGE_WARNING;
    case MessageKind::error: return GTK_MESSAGE_ERROR;
    case MessageKind::info: break;
  }
  return GTK_MESSAGE_INFO;
}

void show_message(const std::string& parent_label, const MessageDialog& dialog,
                  std::shared_ptr<Reply<MessageResult>> reply) {
  GtkWindow* parent = app_window_of_label(parent_label);
  // GTK has no preset with three buttons, so yes_no_cancel starts as yes/no and gets its Cancel
  // button below.
  const GtkButtonsType preset = dialog.buttons == MessageButtons::ok          ? GTK_BUTTONS_OK
                                : dialog.buttons == MessageButtons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                                                              : GTK_BUTTONS_YES_NO;
  // The text goes in as an argument to "%s", so a percent sign in it is shown as it is and not
  // read as a format.
  GtkWidget* widget = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(dialog.kind), preset, "%s", dialog.text.c_str());
  if (dialog.buttons == MessageButtons::yes_no_cancel) {
    gtk_dialog_add_button(GTK_DIALOG(widget), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
  }
  if (!dialog.title.empty()) gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  auto* state = new MessageState{std::move(reply), dialog.buttons};
  g_signal_connect(widget, "response", G_CALLBACK(on_message_response), state);
  // Both handlers share `state`, but only this connection owns it: GTK calls `free_message_state`
  // when the closure goes away.
  g_signal_connect_data(widget, "destroy", G_CALLBACK(on_message_destroyed), state, free_message_state, GConnectFlags(0));
  gtk_widget_show(widget);
}

// ----- File choosers -----

// "png" -> "*.[pP][nN][gG]": GTK's patterns are case-sensitive, file names on disk often are not.
std::string pattern_of(const std::string& extension) {
  std::string out = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      out += '[';
      out += g_ascii_tolower(c);
      out += g_ascii_toupper(c);
      out += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, pattern_of(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
  }
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> out;
  // The caller owns both the list and its strings, so they are copied out and then freed together.
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* it = names; it != nullptr; it = it->next) out.emplace_back(static_cast<char*>(it->data));
  g_slist_free_full(names, g_free);
  return out;
}

struct ChooserState {
  std::function<void(std::optional<std::vector<std::string>>)> accept;
};

void on_chooser_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* state = static_cast<ChooserState*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    state->accept(chosen_paths(GTK_FILE_CHOOSER(native)));
  } else {
    state->accept(std::nullopt);
  }
  // A native chooser is not a widget and is not destroyed with a window, so the state and the
  // reference from `new_chooser` are both released here. The handler must therefore run only once
  // per chooser.
  delete state;
  g_object_unref(native);
}

GtkFileChooserNative* new_chooser(const std::string& parent_label, const std::string& title, GtkFileChooserAction action,
                                  ChooserState* state) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), app_window_of_label(parent_label), action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), state);
  return native;
}

// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing through GLib's C callbacks.
bool is_folder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

void show_open(const std::string& parent_label, const OpenDialog& dialog, std::shared_ptr<Reply<OpenAnswer>> reply) {
  // The lambda keeps the reply alive while the chooser is open. Cancelling passes on an empty
  // optional, which is a successful answer without paths, not an error.
  auto* state = new ChooserState{[reply](std::optional<std::vector<std::string>> paths) { reply->give(std::move(paths)); }};
  GtkFileChooserNative* native = new_chooser(
      parent_label, dialog.title, dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      state);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, dialog.multiple);
  if (!dialog.directory) add_filters(chooser, dialog.filters);
  if (dialog.default_path && !dialog.default_path->empty()) {
    if (is_folder(*dialog.default_path)) {
      gtk_file_chooser_set_current_folder(chooser, dialog.default_path->c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, dialog.default_path->c_str());
    }
  }
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void show_save(const std::string& parent_label, const SaveDialog& dialog, std::shared_ptr<Reply<SaveAnswer>> reply) {
  auto* state = new ChooserState{[reply](std::optional<std::vector<std::string>> paths) {
    if (!paths || paths->empty()) {
      reply->give(std::optional<std::string>{});
    } else {
      reply->give(std::optional<std::string>{paths->front()});
    }
  }};
  GtkFileChooserNative* native = new_chooser(parent_label, dialog.title, GTK_FILE_CHOOSER_ACTION_SAVE, state);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, dialog.filters);
  if (dialog.default_path && !dialog.default_path->empty()) {
    const std::filesystem::path path(*dialog.default_path);
    if (is_folder(*dialog.default_path)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else {
      // The file may not exist yet, so folder and name are set separately: "/data/report.txt"
      // opens "/data" with "report.txt" filled in. A bare "report.txt", or one whose parent is not
      // a folder, sets only the name.
      if (path.has_parent_path() && is_folder(path.parent_path())) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
      }
      gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
  }
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Queues `work` on the GTK main context (safe from any thread).
void post_to_main(std::function<void()> work) {
  // The heap copy belongs to the source: `run_posted` runs it once, and `free_posted` deletes it
  // when the source is removed. Default priority puts it ahead of ordinary idle work and redraws.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)), free_posted);
}

}  // namespace

// Replies share ownership of the waiting list, so one that outlives this object can still remove
// itself.
GtkDialogs::GtkDialogs() : waiting_(std::make_shared<Waiting>()) {}

GtkDialogs::~GtkDialogs() { close_all(); }

void GtkDialogs::close_all() { waiting_->close_all(); }

void GtkDialogs::message(std::string_view parent_label, MessageDialog dialog, std::function<void(MessageResult)> done) {
  auto reply = make_reply<MessageResult>(std::move(done), waiting_);
  // Null means `done` has already been called, on this thread and before `message` returns.
  if (!reply) return;
  // The label is copied because the view may not outlive this call, while the dialog is built
  // later on the main thread.
  post_to_main([label = std::string(parent_label), dialog = std::move(dialog), reply] {
    show_message(label, dialog, reply);
  });
}

void GtkDialogs::open(std::string_view parent_label, OpenDialog dialog, std::function<void(OpenAnswer)> done) {
  auto reply = make_reply<OpenAnswer>(std::move(done), waiting_);
  if (!reply) return;
  post_to_main([label = std::string(parent_label), dialog = std::move(dialog), reply] {
    show_open(label, dialog, reply);
  });
}

void GtkDialogs::save(std::string_view parent_label, SaveDialog dialog, std::function<void(SaveAnswer)> done) {
  auto reply = make_reply<SaveAnswer>(std::move(done), waiting_);
  if (!reply) return;
  post_to_main([label = std::string(parent_label), dialog = std::move(dialog), reply] {
    show_save(label, dialog, reply);
  });
}

}  // namespace velmora::platform::gtk
