// Dialogs: message, open, save. Each is modal for the calling window and waits for the user, so
// the operations are asynchronous: the body waits on its pool thread for the dialog's answer,
// never on the command thread or on the main thread (the dialog itself runs there).
#include <atomic>
#include <future>

#include "bridge/shell_ops/groups.hpp"
#include "platform/dialogs.hpp"

namespace velmora::bridge::shell_ops {
namespace {

constexpr std::string_view kNoDialogsText = "dialogs unavailable";

std::expected<platform::MessageKind, std::string> read_kind(const Json& v) {
  if (!v.is_string()) return std::unexpected(commands::invalid_type(v, "one of info, warning, error"));
  const auto& s = v.get_ref<const std::string&>();
  if (s == "info") return platform::MessageKind::info;
  if (s == "warning") return platform::MessageKind::warning;
  if (s == "error") return platform::MessageKind::error;
  return std::unexpected(commands::invalid_value(v, "one of info, warning, error"));
}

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

// Starts the dialog through `show` and waits here for its answer. Only the first answer counts;
// an answer function dropped without being called ends the wait with kDialogClosedText, never a
// hang.
template <class Answer, class Show>
Answer wait_for_answer(Show show) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto future = promise->get_future();
  // Only the answer function keeps the promise, so dropping it breaks the promise.
  show([promise = std::move(promise), answered](Answer answer) {
    if (!answered->exchange(true)) promise->set_value(std::move(answer));
  });
  try {
    return future.get();
  } catch (const std::future_error&) {
    return Answer(std::unexpected(std::string(platform::kDialogClosedText)));
  }
}

}  // namespace

void add_dialog_operations(commands::CommandTable& table) {
  const auto title = arg::Optional{arg::String{"title"}};
  const auto filters =
      arg::Optional{arg::Record<std::vector<platform::FileFilter>>{"filters", &read_filters}};
  const auto default_path = arg::Optional{arg::String{"defaultPath"}};

  table.add(
      "plugin:dialog|message", Run::Async,
      [](std::optional<std::string> title, std::string text, std::optional<platform::MessageKind> kind,
         std::optional<platform::MessageButtons> buttons, CallingWindow caller, AppHandle app) -> Result {
        if (app.dialogs == nullptr) return std::unexpected(std::string(kNoDialogsText));
        platform::MessageDialog dialog{title.value_or(""), std::move(text), kind.value_or(platform::MessageKind::info),
                                       buttons.value_or(platform::MessageButtons::ok)};
        auto answer = wait_for_answer<platform::MessageResult>([&](auto done) {
          app.dialogs->message(caller.label, std::move(dialog), std::move(done));
        });
        if (!answer) return std::unexpected(answer.error());
        return Json(answer_text(*answer));
      },
      title, arg::String{"text"},
      arg::Optional{arg::Record<platform::MessageKind>{"kind", &read_kind}},
      arg::Optional{arg::Record<platform::MessageButtons>{"buttons", &read_buttons}}, arg::Window{}, arg::App{});

  // The chosen paths: one string, or a sequence when `multiple`; null when cancelled.
  table.add(
      "plugin:dialog|open", Run::Async,
      [](std::optional<std::string> title, std::optional<bool> directory, std::optional<bool> multiple,
         std::optional<std::vector<platform::FileFilter>> filters, std::optional<std::string> default_path,
         CallingWindow caller, AppHandle app) -> Result {
        if (app.dialogs == nullptr) return std::unexpected(std::string(kNoDialogsText));
        platform::OpenDialog dialog{title.value_or(""), directory.value_or(false), multiple.value_or(false),
                                    filters.value_or(std::vector<platform::FileFilter>{}), std::move(default_path)};
        const bool many = dialog.multiple;
        auto answer = wait_for_answer<platform::OpenAnswer>([&](auto done) {
          app.dialogs->open(caller.label, std::move(dialog), std::move(done));
        });
        if (!answer) return std::unexpected(answer.error());
        if (!*answer || (*answer)->empty()) return Json(nullptr);
        if (many) return Json(**answer);
        return Json((*answer)->front());
      },
      title, arg::Optional{arg::Boolean{"directory"}}, arg::Optional{arg::Boolean{"multiple"}}, filters, default_path,
      arg::Window{}, arg::App{});

  table.add(
      "plugin:dialog|save", Run::Async,
      [](std::optional<std::string> title, std::optional<std::vector<platform::FileFilter>> filters,
         std::optional<std::string> default_path, CallingWindow caller, AppHandle app) -> Result {
        if (app.dialogs == nullptr) return std::unexpected(std::string(kNoDialogsText));
        platform::SaveDialog dialog{title.value_or(""), filters.value_or(std::vector<platform::FileFilter>{}),
                                    std::move(default_path)};
        auto answer = wait_for_answer<platform::SaveAnswer>([&](auto done) {
          app.dialogs->save(caller.label, std::move(dialog), std::move(done));
        });
        if (!answer) return std::unexpected(answer.error());
        if (!*answer) return Json(nullptr);
        return Json(**answer);
      },
      title, filters, default_path, arg::Window{}, arg::App{});
}

}  // namespace velmora::bridge::shell_ops
