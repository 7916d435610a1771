// The event operations: "plugin:event|emit" {event, payload?} to every window, "emit_to"
// {target, event, payload?} to the window labelled `target`, and "listen" {event, target?,
// handler?} / "unlisten" {event, eventId}. A page hears events through its bridge script's own
// listeners; listen answers an id that unlisten takes back. An unknown id is not an error.
//
// A targeted event is a request or a reply between windows, and its receiver must know who sent it:
// an object payload of "emit_to" carries the calling window's label as `senderLabel`, written here
// over whatever the page put there, so no page can speak for another window. A broadcast names no
// sender: the field is removed from it, so it cannot pass for a targeted request either.
#include "bridge/shell_ops/groups.hpp"
#include "bridge/shell_ops/listener_registry.hpp"
#include "bridge/shell_ops/shell_access.hpp"

namespace velmora::bridge::shell_ops {
namespace {

constexpr const char* kSenderField = "senderLabel";

ListenerRegistry& event_listeners() {
  static ListenerRegistry registry;
  return registry;
}

}  // namespace

void add_event_operations(commands::CommandTable& table) {
  table.add(
      "plugin:event|emit", Run::Sync,
      [](std::string event, std::optional<Json> payload, AppHandle app) -> VoidResult {
        auto events = shell_part<platform::Events>(app);
        if (!events) return std::unexpected(events.error());
        Json sent = std::move(payload).value_or(Json(nullptr));
        if (sent.is_object()) sent.erase(kSenderField);
        (*events)->emit_all(event, sent);
        return {};
      },
      arg::String{"event"}, arg::Optional{arg::Any{"payload"}}, arg::App{});

  table.add(
      "plugin:event|emit_to", Run::Sync,
      [](std::string target, std::string event, std::optional<Json> payload, CallingWindow caller,
         AppHandle app) -> VoidResult {
        auto events = shell_part<platform::Events>(app);
        if (!events) return std::unexpected(events.error());
        Json sent = std::move(payload).value_or(Json(nullptr));
        if (sent.is_object()) sent[kSenderField] = caller.label;
        return (*events)->emit_to(target, event, sent);
      },
      arg::String{"target"}, arg::String{"event"}, arg::Optional{arg::Any{"payload"}}, arg::Window{}, arg::App{});

  table.add(
      "plugin:event|listen", Run::Sync,
      [](std::string event, std::optional<Json>, std::optional<Json>, CallingWindow caller, AppHandle app) -> Result {
        auto windows = shell_part<const platform::Windows>(app);
        if (!windows) return std::unexpected(windows.error());
        return Json(event_listeners().add(caller.label, std::move(event), [windows = *windows](std::string_view label) {
          return windows->window_exists(label);
        }));
      },
      arg::String{"event"}, arg::Optional{arg::Any{"target"}}, arg::Optional{arg::Any{"handler"}}, arg::Window{},
      arg::App{});

  table.add(
      "plugin:event|unlisten", Run::Sync,
      [](std::string event, std::uint32_t id) -> VoidResult {
        event_listeners().remove(event, id);
        return {};
      },
      arg::String{"event"}, arg::U32{"eventId"});
}

}  // namespace velmora::bridge::shell_ops
