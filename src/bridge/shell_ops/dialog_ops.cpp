// Dialogs: message, open, save. Each is modal for the calling window and waits for the user, so
// the operations answer later: the call returns at once and the dialog's answer becomes the reply,
// without any thread waiting for the user meanwhile.
#include <functional>
#include <memory>
#include <mutex>

#include "bridge/shell_ops/groups.hpp"
#include "platform/dialogs.hpp"

namespace velmora::bridge::shell_ops {
namespace {

constexpr std::string_view kNoDialogsText = "dialogs unavailable";

// Strings are matched exactly, so "Warning" is refused. A value that is not a string gets the
// invalid_type text, an unknown string the invalid_value text.
std::expected<platform::MessageKind, std::string> read_kind(const Json& v) {
  if (!v.is_string()) return std::unexpected(commands::invalid_type(v, "one of info, warning, error"));
  const auto& s = v.get_ref<const std::string&>();
  if (s == "info") return platform::MessageKind::info;
  if (s == "warning") return platform::MessageKind::warning;
  if (s == "error") return platform::MessageKind::error;
  return std::unexpected(commands::invalid_value(v, "one of info, warning, error"));
}

// Pages use camelCase names: "okCancel" gives ok_cancel, while "okcancel" is refused. Both
// failures quote the wanted text, which has to change together with the comparisons below.
std::expected<platform::MessageButtons, std::string> read_buttons(const Json& v) {
  constexpr std::string_view wanted = "one of ok, okCancel, yesNo, yesNoCancel";
  if (!v.is_string()) return std::unexpected(commands::invalid_type(v, wanted));
  const auto& s = v.get_ref<const std::string&>();
  if (s == "ok") return platform::MessageButtons::ok;
  if (s == "okCancel") return platform::MessageButtons::ok_cancel;
  if (s == "yesNo") return platform::MessageButtons::yes_no;
  if (s == "yesNoCancel") return platform::MessageButtons::yes_no_cancel;
  return std::unexpected(commands::invalid_value(v, wanted));
}

// These words become the reply of the message operation. The ok case leaves through break and
// shares the final return, which also covers a value outside the enumerators.
std::string_view answer_text(platform::MessageAnswer answer) {
  switch (answer) {
    case platform::MessageAnswer::cancel: return "cancel";
    case platform::MessageAnswer::yes: return "yes";
    case platform::MessageAnswer::no: return "no";
    case platform::MessageAnswer::ok: break;
  }
  return "ok";
}

// [{"name": "图片", "extensions": ["png", "jpg"]}, ...]
std::expected<std::vector<platform::FileFilter>, std::string> read_filters(const Json& v) {
  constexpr std::string_view wanted = "a sequence of filters {name, extensions}";
  if (!v.is_array()) return std::unexpected(commands::invalid_type(v, wanted));
  std::vector<platform::FileFilter> out;
  // One bad entry fails the whole list and the filters read before it are dropped. An entry with a
  // name but no extensions is refused, while an empty sequence gives an empty list.
  for (const auto& item : v) {
    if (!item.is_object()) return std::unexpected(commands::invalid_type(item, wanted));
    auto name = item.find("name");
    if (name == item.end()) return std::unexpected(std::string("missing field `name`"));
    auto name_text = read::string(*name);
    if (!name_text) return std::unexpected(name_text.error());
    auto extensions = item.find("extensions");
    if (extensions == item.end()) return std::unexpected(std::string("missing field `extensions`"));
    auto list = read::strings(*extensions);
    if (!list) return std::unexpected(list.error());
    out.push_back(platform::FileFilter{std::move(*name_text), std::move(*list)});
  }
  return out;
}

// The dialog's answer function: turns the first answer into the call's reply through `convert`.
// Dropped without an answer (the dialog could not be shown, or was closed with the program), the
// call is answered kDialogClosedText, never left hanging.
template <class Answer, class Convert>
std::function<void(Answer)> reply_with(commands::Responder respond, Convert convert) {
  // Lives as long as the last copy of the returned function, so the destructor's fallback reply
  // comes only when no copy is left that could still answer.
  struct Pending {
    Pending(commands::Responder r, Convert c) : respond(std::move(r)), convert(std::move(c)) {}
    commands::Responder respond;
    Convert convert;
    bool answered = false;
    ~Pending() {
      if (!answered) respond(std::unexpected(std::string(platform::kDialogClosedText)));
    }
  };
  // std::function needs a copyable target, so the state sits behind a shared_ptr: copies of the
  // function share one responder and one answered flag.
  auto pending = std::make_shared<Pending>(std::move(respond), std::move(convert));
  auto once = std::make_shared<std::mutex>();
  return [pending, once](Answer answer) {
    // Testing and setting answered must be one step, or two answers from different threads could
    // both reply. The lock is held through convert and respond, so neither may call this same
    // function again.
    std::lock_guard lock(*once);
    if (pending->answered) return;
    // Set ahead of the reply, so the destructor adds no second one even if convert or respond
    // throws.
    pending->answered = true;
    // An error in the answer becomes the call's error unchanged, and convert sees only values. A
    // cancelled dialog is such a value, not an error.
    if (!answer) {
      pending->respond(std::unexpected(answer.error()));
    } else {
      pending->respond(pending->convert(std::move(*answer)));
    }
  };
}

}  // namespace

// The three registrations follow one path: check the service, fill in defaults for what the page
// left out, then hand the dialog over with a reply_with function. The argument descriptors closing
// each registration stand in the order of the lambda's parameters and must stay so.
void add_dialog_operations(commands::CommandTable& table) {
  const auto title = arg::Optional{arg::String{"title"}};
  const auto filters =
      arg::Optional{arg::Record<std::vector<platform::FileFilter>>{"filters", &read_filters}};
  const auto default_path = arg::Optional{arg::String{"defaultPath"}};

  table.add_deferred(
      "plugin:dialog|message",
      [](std::optional<std::string> title, std::string text, std::optional<platform::MessageKind> kind,
         std::optional<platform::MessageButtons> buttons, CallingWindow caller, AppHandle app,
         commands::Responder respond) {
        // The responder has not been moved yet, so the refusal can be sent directly; further down
        // it belongs to reply_with.
        if (app.dialogs == nullptr) return respond(std::unexpected(std::string(kNoDialogsText)));
        // Only the text is required. A call with nothing else shows an empty title, the info kind
        // and the ok button set.
        platform::MessageDialog dialog{title.value_or(""), std::move(text), kind.value_or(platform::MessageKind::info),
                                       buttons.value_or(platform::MessageButtons::ok)};
        app.dialogs->message(caller.label, std::move(dialog),
                             reply_with<platform::MessageResult>(std::move(respond), [](platform::MessageAnswer a) {
                               return Result(Json(answer_text(a)));
                             }));
      },
      title, arg::String{"text"},
      arg::Optional{arg::Record<platform::MessageKind>{"kind", &read_kind}},
      arg::Optional{arg::Record<platform::MessageButtons>{"buttons", &read_buttons}}, arg::Window{}, arg::App{});

  // The chosen paths: one string, or a sequence when `multiple`; null when cancelled.
  table.add_deferred(
      "plugin:dialog|open",
      [](std::optional<std::string> title, std::optional<bool> directory, std::optional<bool> multiple,
         std::optional<std::vector<platform::FileFilter>> filters, std::optional<std::string> default_path,
         CallingWindow caller, AppHandle app, commands::Responder respond) {
        if (app.dialogs == nullptr) return respond(std::unexpected(std::string(kNoDialogsText)));
        // Omitted flags count as false, so a bare call asks for one file. The default path stays
        // optional, which keeps an omitted path distinct from an empty one.
        platform::OpenDialog dialog{title.value_or(""), directory.value_or(false), multiple.value_or(false),
                                    filters.value_or(std::vector<platform::FileFilter>{}), std::move(default_path)};
        // Copied out first because dialog is moved in the call below, where the order of
        // evaluating the arguments is not fixed.
        const bool many = dialog.multiple;
        app.dialogs->open(caller.label, std::move(dialog),
                          reply_with<platform::OpenAnswer>(std::move(respond), [many](auto chosen) {
                            // No choice and an empty list both become null. The test must precede
                            // front(), which is undefined on an empty vector.
                            if (!chosen || chosen->empty()) return Result(Json(nullptr));
                            // The shape follows the request, not the number of files: with
                            // multiple set, one chosen file still answers a sequence of one.
                            if (many) return Result(Json(*chosen));
                            return Result(Json(chosen->front()));
                          }));
      },
      title, arg::Optional{arg::Boolean{"directory"}}, arg::Optional{arg::Boolean{"multiple"}}, filters, default_path,
      arg::Window{}, arg::App{});

  table.add_deferred(
      "plugin:dialog|save",
      [](std::optional<std::string> title, std::optional<std::vector<platform::FileFilter>> filters,
         std::optional<std::string> default_path, CallingWindow caller, AppHandle app, commands::Responder respond) {
        if (app.dialogs == nullptr) return respond(std::unexpected(std::string(kNoDialogsText)));
        platform::SaveDialog dialog{title.value_or(""), filters.value_or(std::vector<platform::FileFilter>{}),
                                    std::move(default_path)};
        app.dialogs->save(caller.label, std::move(dialog),
                          reply_with<platform::SaveAnswer>(std::move(respond), [](auto chosen) {
                            // Unlike open, there is no list to unpack: the reply is null without a
                            // choice, else the chosen value as it is.
                            if (!chosen) return Result(Json(nullptr));
                            return Result(Json(*chosen));
                          }));
      },
      title, filters, default_path, arg::Window{}, arg::App{});
}

}  // namespace velmora::bridge::shell_ops
