// The commands of the calendar, export and settings windows, the note windows' relay and web links.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/setup.hpp"
#include "app_state/window_policy.hpp"
#include "app_lifecycle/lifecycle.hpp"
#include "commands/state_registry.hpp"
#include "lib/json_value_text.hpp"
#include "secondary_windows/calendar_window.hpp"
#include "secondary_windows/export_window.hpp"
#include "secondary_windows/external_url.hpp"
#include "secondary_windows/note_windows.hpp"
#include "secondary_windows/settings_window.hpp"
#include "secondary_windows/window_table.hpp"
#include "secondary_windows/write_guard.hpp"

namespace velmora::app {
namespace {

namespace sw = secondary_windows;
namespace arg = commands::arg;
using commands::AppHandle;
using commands::CallingWindow;
using commands::Json;
using commands::Result;
using commands::Run;
using Policy = std::shared_ptr<app_state::WindowPolicy>;
using Calendar = std::shared_ptr<sw::CalendarState>;

// read_open_stage uses this list both for matching and for its error text, so a new stage is added
// only here. Keep the array size equal to the number of entries: a size that is too large leaves
// empty entries at the end, and an empty stage text would then match.
constexpr std::array<std::string_view, 7> kCalendarOpenStages = {
    "intent", "preference-ready", "open-requested", "open-completed", "failed", "renderer-mounted", "renderer-ready"};

// Success becomes JSON null. The unnamed namespace keeps this apart from the helper of the same
// name in the desktop commands.
Result done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Json(nullptr);
}

// For operations that report a yes or no: false is an ordinary successful reply, and only a failed
// outcome becomes an error.
Result answer(std::expected<bool, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Json(*outcome);
}

// Guards a command that belongs to one window. The label must match exactly, and the refusal is
// copied into an owned string that becomes the caller's error. Handlers call it before they touch
// any state, so a refused call changes nothing.
std::expected<void, std::string> only(const CallingWindow& window, std::string_view label, std::string_view refusal) {
  if (window.label != label) return std::unexpected(std::string(refusal));
  return {};
}

// Adapts the calendar's reader, which gives only an empty result on failure, to the form the
// argument descriptors expect. Any value it rejects gets the same invalid-type message naming the
// struct.
std::expected<sw::CalendarBounds, std::string> read_bounds(const Json& value) {
  if (auto bounds = sw::read_calendar_bounds(value)) return *bounds;
  return std::unexpected(lib::invalid_type(value, "struct CalendarBounds"));
}

// Accepts only a string equal to one of the listed stages, case included: "failed" is returned as
// it is, while "Failed" gives the unknown-variant message with the full list.
std::expected<std::string, std::string> read_open_stage(const Json& value) {
  if (!value.is_string()) return std::unexpected(lib::invalid_type(value, "enum CalendarOpenStage"));
  // The string test above has to come first, because get_ref throws when the JSON value holds
  // another type.
  const auto& text = value.get_ref<const std::string&>();
  for (std::string_view stage : kCalendarOpenStages) {
    if (stage == text) return text;
  }
  std::string expected;
  // Only the first stage finds the text empty and so gets no comma, which gives `intent`,
  // `preference-ready` and so on. The list is built only after no stage has matched.
  for (std::string_view stage : kCalendarOpenStages) expected.append(expected.empty() ? "`" : ", `").append(stage).append("`");
  return std::unexpected("unknown variant `" + lib::quoted_value(text) + "`, expected one of " + expected);
}

}  // namespace

void register_settings_and_note_relay_commands(commands::CommandTable& table) {
  table.add(
      "show_settings_window", Run::Async,
      [](std::optional<std::string> page, std::string attempt, CallingWindow window, Policy policy,
         AppHandle app) -> Result {
        // Checked before the attempt holder is registered below, so a refused caller leaves
        // nothing behind in the registry.
        if (auto caller = only(window, "main", "请从主面板打开设置"); !caller) return std::unexpected(caller.error());
        // The holder is registered on opening and not during setup. cancel_settings_window_open
        // looks it up again by its type.
        auto attempts = app.states->manage(std::make_shared<sw::SettingsAttempt>());
        return answer(sw::show_settings_window(app, *policy, *attempts, std::move(page), std::move(attempt)));
      },
      arg::Optional{arg::String{"page"}}, arg::String{"attempt"}, arg::Window{},
      arg::State<app_state::WindowPolicy>{"policy"}, arg::App{});

  table.add(
      "note_window_request", Run::Sync,
      [](Json request, CallingWindow window, AppHandle app) {
        auto notes = app.states->get<sw::NoteWindows>();
        // The sender's label is taken from the calling window, not from the request JSON, so a
        // page cannot name itself as another window. The local shared pointer keeps the note state
        // alive during the call.
        return done(sw::note_window_request(app, notes.get(), window.label, request));
      },
      arg::Any{"request"}, arg::Window{}, arg::App{});
  table.add(
      "reply_note_window", Run::Sync,
      [](std::string label, Json reply, CallingWindow window, AppHandle app) {
        auto notes = app.states->get<sw::NoteWindows>();
        // The caller's label goes first and the label sent as an argument second. Both are
        // strings, so swapping them would still compile.
        return done(sw::reply_note_window(app, notes.get(), window.label, label, reply));
      },
      arg::String{"label"}, arg::Any{"reply"}, arg::Window{}, arg::App{});
  table.add(
      "cancel_settings_window_open", Run::Async,
      [](std::string attempt, CallingWindow window, Policy policy, AppHandle app) -> Result {
        if (auto caller = only(window, "main", "请从主面板管理设置窗口"); !caller) return std::unexpected(caller.error());
        auto attempts = app.states->get<sw::SettingsAttempt>();
        // An empty pointer from the registry is passed on as null and not dereferenced here,
        // unlike the policy.
        return done(sw::cancel_settings_window_open(app, *policy, attempts.get(), std::move(attempt)));
      },
      arg::String{"attempt"}, arg::Window{}, arg::State<app_state::WindowPolicy>{"policy"}, arg::App{});
  table.add(
      "close_settings_window", Run::Async,
      [](CallingWindow window, Policy policy, AppHandle app) -> Result {
        // Here the settings window itself must be the caller, whereas opening, cancelling and
        // reading the hold state belong to the main panel.
        if (auto caller = only(window, sw::kSettingsLabel, "请从设置窗口关闭设置"); !caller) {
          return std::unexpected(caller.error());
        }
        // The callback holds its own copy of app, so it remains valid even if it is called after
        // this handler has returned. A failure to return the focus goes to the log through it,
        // apart from the outcome that forms the reply.
        return done(sw::close_settings_window(app, *policy, [app](std::string error) {
          app_lifecycle::log_window_event(app, "settings.return_focus_failed", Json{{"error", std::move(error)}});
        }));
      },
      arg::Window{}, arg::State<app_state::WindowPolicy>{"policy"}, arg::App{});
  table.add(
      "settings_panel_hold", Run::Sync,
      [](CallingWindow window, Policy policy) -> Result {
        if (auto caller = only(window, "main", "请从主面板读取设置状态"); !caller) return std::unexpected(caller.error());
        // This is a reading of one moment: the flag is shared through the policy and may change as
        // soon as it has been loaded.
        return Json(policy->settings_panel_hold.load());
      },
      arg::Window{}, arg::State<app_state::WindowPolicy>{"state"});
}

void register_external_url_command(commands::CommandTable& table) {
  // The reply depends on open_http_url alone, and its error text reaches the page unchanged.
  table.add(
      "open_external_url", Run::Sync, [](std::string url, CallingWindow) { return done(sw::open_http_url(url)); },
      arg::String{"url"}, arg::Window{});
}

void register_export_and_calendar_commands(commands::CommandTable& table) {
  // The write guard is passed as a function, so the check runs when the opening code calls it and
  // not while the arguments are being prepared.
  table.add(
      "show_export_window", Run::Async,
      [](Policy policy, AppHandle app) { return done(sw::show_export_window(app, *policy, [app] { return sw::check_write_guard(app); })); },
      arg::State<app_state::WindowPolicy>{"policy"}, arg::App{});

  table.add(
      "show_calendar_window", Run::Async,
      [](std::optional<sw::CalendarBounds> bounds, std::optional<bool> activate, Calendar calendar,
         AppHandle app) {
        // A missing activate counts as true, so only an explicit false asks for opening without
        // activation. Missing bounds stay empty and are passed on that way, leaving the position
        // to the opening code.
        return done(sw::open_calendar_window(app, *calendar, [app] { return sw::check_write_guard(app); }, bounds, activate.value_or(true)));
      },
      arg::Optional{arg::Record<sw::CalendarBounds>{"bounds", &read_bounds}}, arg::Optional{arg::Boolean{"activate"}},
      arg::State<sw::CalendarState>{"calendar"}, arg::App{});
  table.add(
      "calendar_window_ready", Run::Sync,
      [](CallingWindow window, Calendar calendar) -> Result {
        if (auto caller = only(window, sw::kCalendarLabel, "仅日历窗口可通知就绪"); !caller) {
          return std::unexpected(caller.error());
        }
        // Reached only for the calendar's own label, so no other window can mark the calendar as
        // ready on its behalf.
        calendar->set_ready();
        return Json(nullptr);
      },
      arg::Window{}, arg::State<sw::CalendarState>{"calendar"});
  table.add(
      "record_calendar_open_diagnostic", Run::Sync,
      [](std::string, std::optional<std::string>, CallingWindow window) -> Result {
        // Two windows may report here, so only(), which takes a single label, does not fit. The
        // stage needs no test in the handler, because read_open_stage refuses an unknown one while
        // the arguments are read.
        if (window.label != "main" && window.label != sw::kCalendarLabel) {
          return std::unexpected(std::string("仅接受主面板和日历的打开状态"));
        }
        return Json(nullptr);
      },
      arg::Record<std::string>{"stage", &read_open_stage}, arg::Optional{arg::String{"error"}}, arg::Window{});
  table.add(
      "calendar_fixed_action", Run::Async,
      [](std::string action, CallingWindow window, Calendar calendar, AppHandle app) -> Result {
        if (auto caller = only(window, sw::kCalendarLabel, "仅日历窗口可设置固定状态"); !caller) {
          return std::unexpected(caller.error());
        }
        // The action text is passed on as received, and the resulting true or false is the reply.
        return answer(sw::calendar_fixed_action(app, *calendar, action));
      },
      arg::String{"action"}, arg::Window{}, arg::State<sw::CalendarState>{"calendar"}, arg::App{});
  table.add(
      "calendar_bottom_action", Run::Async,
      [](std::string action, CallingWindow window, Calendar calendar, AppHandle app) -> Result {
        if (auto caller = only(window, sw::kCalendarLabel, "仅日历窗口可设置置底状态"); !caller) {
          return std::unexpected(caller.error());
        }
        // Same shape as the fixed action, but with its own refusal text, so the page can tell
        // which of the two was turned down.
        return answer(sw::calendar_bottom_action(app, *calendar, action));
      },
      arg::String{"action"}, arg::Window{}, arg::State<sw::CalendarState>{"calendar"}, arg::App{});
  table.add(
      "calendar_fixed_preference", Run::Sync,
      [](bool, CallingWindow window, Calendar calendar) -> Result {
        if (window.label != "main" && window.label != sw::kCalendarLabel) {
          return std::unexpected(std::string("不允许读取日历偏好"));
        }
        // The answer comes from the calendar's own preferences; the legacyEnabled value sent by
        // the page has no influence on it.
        return Json(calendar->preferences.read_fixed());
      },
      arg::Boolean{"legacyEnabled"}, arg::Window{}, arg::State<sw::CalendarState>{"state"});
  table.add(
      "revalidate_calendar_bounds", Run::Sync,
      [](CallingWindow window, AppHandle app) -> Result {
        if (auto caller = only(window, sw::kCalendarLabel, "仅日历窗口可校正位置"); !caller) {
          return std::unexpected(caller.error());
        }
        // Needs no bounds from the page and no calendar state, only the app handle.
        return done(sw::revalidate_calendar_bounds(app));
      },
      arg::Window{}, arg::App{});
  table.add(
      "remember_calendar_bounds", Run::Sync,
      [](sw::CalendarBounds bounds, CallingWindow window, Calendar calendar) -> Result {
        if (auto caller = only(window, sw::kCalendarLabel, "仅日历窗口可保存位置"); !caller) {
          return std::unexpected(caller.error());
        }
        // Bounds are required here, unlike in show_calendar_window: there is nothing to remember
        // without them.
        return done(sw::remember_calendar_bounds(*calendar, bounds));
      },
      arg::Record<sw::CalendarBounds>{"bounds", &read_bounds}, arg::Window{}, arg::State<sw::CalendarState>{"state"});
  // WindowPolicy is named "state" here and "policy" elsewhere, and CalendarState is also named
  // "state" in places, so it is the type that tells the managed states apart.
  table.add(
      "hide_export_window", Run::Sync,
      [](Policy policy, AppHandle app) { return done(sw::hide_export_window(app, *policy)); },
      arg::State<app_state::WindowPolicy>{"state"}, arg::App{});
  table.add(
      "minimize_export_window", Run::Sync, [](AppHandle app) { return done(sw::minimize_export_window(app)); },
      arg::App{});
}

void register_export_activity_command(commands::CommandTable& table) {
  table.add(
      "set_export_active", Run::Sync,
      [](bool active, Policy policy) -> Result {
        // Setup registers one WindowPolicy and also gives it to the docking engine, so the flag
        // stored here is visible to every holder of that object. The page has to send false when
        // the export ends, as nothing in this command resets it.
        policy->export_busy.store(active);
        return Json(nullptr);
      },
      arg::Boolean{"active"}, arg::State<app_state::WindowPolicy>{"policy"});
}

}  // namespace velmora::app
