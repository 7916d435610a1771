// Notifications: permission, showing now or at a time, cancelling what is pending, the lists of
// pending and shown notifications, channels and action types (kept as given).
//
// A notification record: {"id"?: i32, "title": string, "body"?: string, "icon"?: string,
// "sound"?: string, "silent"?: boolean, "schedule"?: {"at": milliseconds since 1970 or an
// ISO-8601 time with its zone, "2026-12-17T08:30:00.000Z"}}. notify and show take its fields as
// their arguments; batch takes a sequence of them under "notifications".
//
// Asking the desktop (permission, showing) goes over the session bus and may take up to the
// delivery's bound, so those operations are asynchronous and keep the command thread free.
#include <charconv>
#include <ctime>

#include "bridge/shell_ops/groups.hpp"
#include "platform/notifications.hpp"

namespace velmora::bridge::shell_ops {
namespace {

using Clock = std::chrono::system_clock;

// Turns page arguments into platform notifications and channels, passes them to the notification
// service, and turns its answers back into JSON. The `read_` functions check the input and stop
// with an error text before the service is involved. Handlers then get the service from
// `service_of`, except the permission queries, which treat its absence as not granted. No state is
// kept here: pending and shown notifications and channels are asked of the service on each call.
// Times may arrive as text or as milliseconds, but go back as milliseconds.
constexpr std::string_view kNoNotificationsText = "notifications unavailable";
constexpr std::string_view kTimeWanted = "milliseconds since 1970 or an ISO-8601 time with its zone";

// Gives the borrowed service pointer, or an error text when the application has none, so callers
// need no null check of their own.
std::expected<platform::Notifications*, std::string> service_of(const AppHandle& app) {
  if (app.notifications == nullptr) return std::unexpected(std::string(kNoNotificationsText));
  return app.notifications;
}

// Digits at s[pos, pos + n) as a number; nullopt when any is not a digit.
std::optional<int> digits(std::string_view s, std::size_t pos, std::size_t n) {
  // Keeps the pointers below inside the view, which need not end in a null character. It also
  // makes success a proof that `s` has at least `pos + n` characters, which `parse_iso_time`
  // relies on.
  if (pos + n > s.size()) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(s.data() + pos, s.data() + pos + n, value);
  // `from_chars` stops quietly at the first character it cannot use: "1x" yields 1 with `end` one
  // short. Requiring `end` to reach the end of the slice refuses such text.
  if (error != std::errc() || end != s.data() + pos + n) return std::nullopt;
  return value;
}

// "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or "+HH:MM" / "-HH:MM".
std::optional<Clock::time_point> parse_iso_time(std::string_view s) {
  // The fields sit at fixed offsets, so they are read first and the separators between them
  // checked afterwards.
  auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // Indexing up to 16 is in range because the seconds were read from positions 17 and 18. A
  // lower-case "t" or a space may stand in for "T".
  if (s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || s[13] != ':' || s[16] != ':') {
    return std::nullopt;
  }
  // A second of 60 is let through for leap seconds; `timegm` carries it over, so 23:59:60 becomes
  // 00:00:00 of the next day.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  // The length of "YYYY-MM-DDTHH:MM:SS"; what follows is the optional fraction and then the zone.
  std::size_t pos = 19;
  std::chrono::milliseconds fraction{0};
  if (pos < s.size() && s[pos] == '.') {
    std::size_t end = pos + 1;
    // Weight of the next digit in milliseconds: 100, 10, 1, then 0. So ".5" gives 500, and ".1239"
    // gives 100 + 20 + 3 = 123, with further digits accepted but dropped.
    int scale = 100;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
      fraction += std::chrono::milliseconds((s[end] - '0') * scale);
      scale /= 10;
      ++end;
    }
    // A dot with no digit after it is refused.
    if (end == pos + 1) return std::nullopt;
    pos = end;
  }
  std::chrono::minutes offset{0};
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    auto oh = digits(s, pos + 1, 2), om = digits(s, pos + 4, 2);
    // `om` having been read proves that `pos + 3` is in range. The colon is required, so "+0530"
    // is refused.
    if (!oh || !om || s[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
    // The sign covers hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330 minutes.
    offset = std::chrono::minutes((*oh * 60 + *om) * (s[pos] == '-' ? -1 : 1));
    pos += 6;
  } else {
    return std::nullopt;  // a time without its zone is ambiguous
  }
  // Anything left after the zone makes the whole text invalid.
  if (pos != s.size()) return std::nullopt;
  std::tm tm{};
  // `tm` counts years from 1900 and months from 0.
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  tm.tm_hour = *hour;
  tm.tm_min = *minute;
  tm.tm_sec = *second;
  // `timegm` reads the fields as UTC whatever zone the process runs in; `mktime` would apply the
  // local zone and shift the result.
  const time_t utc = ::timegm(&tm);
  // The offset says how far local time is ahead of UTC, so it is subtracted: 08:30 at +02:00 is
  // 06:30 UTC. The fraction is added here because `time_t` counts whole seconds.
  return Clock::from_time_t(utc) - offset + fraction;
}

// Accepts both forms of `at` and gives one kind of time point. It does not compare the time with
// the present, so a past time is passed on as it is.
std::expected<Clock::time_point, std::string> read_schedule(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Schedule"));
  auto at = v.find("at");
  if (at == v.end()) return std::unexpected(std::string("missing field `at`"));
  if (at->is_number()) {
    auto ms = read::i64(*at);
    if (!ms) return std::unexpected(ms.error());
    return Clock::time_point(std::chrono::milliseconds(*ms));
  }
  // Two different errors: a value that is neither number nor text has the wrong type, while text
  // that does not parse is a wrong value.
  if (!at->is_string()) return std::unexpected(commands::invalid_type(*at, kTimeWanted));
  auto parsed = parse_iso_time(at->get_ref<const std::string&>());
  if (!parsed) return std::unexpected(commands::invalid_value(*at, kTimeWanted));
  return *parsed;
}

// Keeps "not given" apart from "given but wrong": the outer `expected` carries the reader's error,
// the inner optional is empty when the field is absent.
template <class T>
std::expected<std::optional<T>, std::string> optional_field(const Json& record, std::string_view name,
                                                           std::expected<T, std::string> (*reader)(const Json&)) {
  auto it = record.find(name);
  // An explicit null counts as absent, so pages may send every field and leave some null.
  if (it == record.end() || it->is_null()) return std::optional<T>{};
  auto value = reader(*it);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<T>{std::move(*value)};
}

// Only `title` is required. Unknown fields are ignored.
std::expected<platform::Notification, std::string> read_notification(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Notification"));
  platform::Notification n;
  auto title = v.find("title");
  if (title == v.end()) return std::unexpected(std::string("missing field `title`"));
  auto title_text = read::string(*title);
  if (!title_text) return std::unexpected(title_text.error());
  n.title = std::move(*title_text);
  auto id = optional_field<std::int32_t>(v, "id", &read::i32);
  auto body = optional_field<std::string>(v, "body", &read::string);
  auto icon = optional_field<std::string>(v, "icon", &read::string);
  auto sound = optional_field<std::string>(v, "sound", &read::string);
  auto silent = optional_field<bool>(v, "silent", &read::boolean);
  auto schedule = optional_field<Clock::time_point>(v, "schedule", &read_schedule);
  // Collects a pointer to each error, null where the read succeeded, and reports the first one.
  // With several bad fields the order of this list decides which is named: `id` before `body`,
  // `schedule` last.
  for (const std::string* failure : {id ? nullptr : &id.error(), body ? nullptr : &body.error(),
                                     icon ? nullptr : &icon.error(), sound ? nullptr : &sound.error(),
                                     silent ? nullptr : &silent.error(), schedule ? nullptr : &schedule.error()}) {
    if (failure != nullptr) return std::unexpected(*failure);
  }
  // The loop above has ruled out errors, so `->` reaches the inner optional. A missing id becomes
  // 0, which the service cannot tell from a 0 the page sent.
  n.id = id->value_or(0);
  n.body = body->value_or("");
  // `icon` and `sound` stay optional, so an absent one differs from an empty text; a missing
  // `body` simply becomes "".
  n.icon = *icon;
  n.sound = *sound;
  n.silent = silent->value_or(false);
  n.at = *schedule;
  return n;
}

// The first bad record fails the whole list, which is what lets `batch` show nothing unless every
// record is valid. An empty array gives an empty list.
std::expected<std::vector<platform::Notification>, std::string> read_notifications(const Json& v) {
  if (!v.is_array()) return std::unexpected(commands::invalid_type(v, "a sequence of notifications"));
  std::vector<platform::Notification> out;
  for (const auto& item : v) {
    auto n = read_notification(item);
    if (!n) return std::unexpected(n.error());
    out.push_back(std::move(*n));
  }
  return out;
}

// Order and repeated ids are kept; one entry that is not an i32 fails the whole list.
std::expected<std::vector<std::int32_t>, std::string> read_ids(const Json& v) {
  if (!v.is_array()) return std::unexpected(commands::invalid_type(v, "a sequence of i32"));
  std::vector<std::int32_t> out;
  for (const auto& item : v) {
    auto id = read::i32(item);
    if (!id) return std::unexpected(id.error());
    out.push_back(*id);
  }
  return out;
}

std::expected<platform::NotificationChannel, std::string> read_channel(const Json& v) {
  if (!v.is_object()) return std::unexpected(commands::invalid_type(v, "struct Channel"));
  // Only these two fields are checked; others are neither checked nor refused.
  for (std::string_view key : {"id", "name"}) {
    auto it = v.find(key);
    if (it == v.end()) return std::unexpected("missing field `" + std::string(key) + "`");
    if (auto text = read::string(*it); !text) return std::unexpected(text.error());
  }
  // `at` and `get` throw on a missing or wrongly typed value, so they depend on the loop above.
  // The whole object is kept beside the id so that `list_channels` can return it with its extra
  // fields.
  return platform::NotificationChannel{v.at("id").get<std::string>(), v};
}

// Drops anything finer than a millisecond. The result is the number form that `read_schedule`
// accepts, so a time sent back by a page means the same moment.
std::int64_t epoch_ms(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

Json to_json(const platform::Notification& n) {
  Json out{{"id", n.id}, {"title", n.title}, {"body", n.body}, {"silent", n.silent}};
  // Absent fields are left out rather than written as null.
  if (n.icon) out["icon"] = *n.icon;
  if (n.sound) out["sound"] = *n.sound;
  // Written as a number whichever form the page used: "1970-01-01T00:00:01.500Z" comes back as
  // 1500.
  if (n.at) out["schedule"] = Json{{"at", epoch_ms(*n.at)}};
  return out;
}

Json to_json(const std::vector<platform::Notification>& list) {
  // Starts as an array, since a default `Json` is null and an empty list would then reach the page
  // as null instead of [].
  Json out = Json::array();
  for (const auto& n : list) out.push_back(to_json(n));
  return out;
}

std::string_view permission_text(bool granted) { return granted ? "granted" : "denied"; }

// notify and show: the record's fields as the call's arguments.
void add_show(commands::CommandTable& table, std::string name) {
  // The argument form of `read_notification`. The two must apply the same defaults (id 0, empty
  // body, not silent), or one record would behave differently in `show` and `batch`.
  table.add(
      std::move(name), Run::Async,
      [](std::string title, std::optional<std::string> body, std::optional<std::string> icon,
         std::optional<std::string> sound, std::optional<bool> silent, std::optional<std::int32_t> id,
         std::optional<Clock::time_point> at, AppHandle app) -> Result {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        // Filled by position, so this order must follow the member order of
        // `platform::Notification`.
        platform::Notification n{id.value_or(0), std::move(title), body.value_or(""), std::move(icon),
                                 std::move(sound), silent.value_or(false), at};
        auto shown = (*service)->show(std::move(n));
        if (!shown) return std::unexpected(shown.error());
        // The id under which the notification was accepted; a page that gave none needs it for
        // `cancel` or `remove_active`.
        return Json(*shown);
      },
      arg::String{"title"}, arg::Optional{arg::String{"body"}}, arg::Optional{arg::String{"icon"}},
      arg::Optional{arg::String{"sound"}}, arg::Optional{arg::Boolean{"silent"}}, arg::Optional{arg::I32{"id"}},
      arg::Optional{arg::Record<Clock::time_point>{"schedule", &read_schedule}}, arg::App{});
}

}  // namespace

void add_notification_operations(commands::CommandTable& table) {
  table.add(
      "plugin:notification|is_permission_granted", Run::Async,
      [](AppHandle app) -> Result {
        // The null test comes first, so a missing service answers false instead of failing.
        return Json(app.notifications != nullptr && app.notifications->permission_granted());
      },
      arg::App{});
  // Both names share one handler that reports the present state as text; a missing service reads
  // as "denied".
  for (const char* name : {"plugin:notification|request_permission", "plugin:notification|check_permissions"}) {
    table.add(
        name, Run::Async,
        [](AppHandle app) -> Result {
          return Json(permission_text(app.notifications != nullptr && app.notifications->permission_granted()));
        },
        arg::App{});
  }

  add_show(table, "plugin:notification|notify");
  add_show(table, "plugin:notification|show");

  // Every record is checked before any is shown; the ids come back in order. A failure to show
  // one stops the batch (those before it stay shown or pending).
  table.add(
      "plugin:notification|batch", Run::Async,
      [](std::vector<platform::Notification> list, AppHandle app) -> Result {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        Json ids = Json::array();
        // Taken by non-const reference so that each record can be moved into the service.
        for (auto& n : list) {
          auto shown = (*service)->show(std::move(n));
          // The error takes the place of the id list, so the ids gathered so far are not returned;
          // the page can find those notifications through `get_pending` and `get_active`.
          if (!shown) return std::unexpected(shown.error());
          ids.push_back(*shown);
        }
        return ids;
      },
      arg::Record<std::vector<platform::Notification>>{"notifications", &read_notifications}, arg::App{});

  table.add(
      "plugin:notification|cancel", Run::Sync,
      [](std::vector<std::int32_t> ids, AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->cancel(ids);
        return {};
      },
      arg::Record<std::vector<std::int32_t>>{"ids", &read_ids}, arg::App{});
  table.add(
      "plugin:notification|cancel_all", Run::Sync,
      [](AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->cancel_all();
        return {};
      },
      arg::App{});
  table.add(
      "plugin:notification|get_pending", Run::Sync,
      [](AppHandle app) -> Result {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        // The records have the shape that `batch` accepts, ids included.
        return to_json((*service)->pending());
      },
      arg::App{});
  table.add(
      "plugin:notification|get_active", Run::Sync,
      [](AppHandle app) -> Result {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        return to_json((*service)->active());
      },
      arg::App{});
  table.add(
      "plugin:notification|remove_active", Run::Sync,
      [](std::vector<std::int32_t> ids, AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->remove_active(ids);
        return {};
      },
      arg::Record<std::vector<std::int32_t>>{"ids", &read_ids}, arg::App{});
  table.add(
      "plugin:notification|remove_all_active", Run::Sync,
      [](AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->remove_all_active();
        return {};
      },
      arg::App{});

  table.add(
      "plugin:notification|create_channel", Run::Sync,
      [](platform::NotificationChannel channel, AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->create_channel(std::move(channel));
        return {};
      },
      arg::Record<platform::NotificationChannel>{"channel", &read_channel}, arg::App{});
  table.add(
      "plugin:notification|delete_channel", Run::Sync,
      [](std::string id, AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        (*service)->delete_channel(id);
        return {};
      },
      arg::String{"id"}, arg::App{});
  table.add(
      "plugin:notification|list_channels", Run::Sync,
      [](AppHandle app) -> Result {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        Json out = Json::array();
        // `description` is the JSON object the channel was created from, so the page gets its own
        // fields back and not only id and name.
        for (const auto& c : (*service)->channels()) out.push_back(c.description);
        return out;
      },
      arg::App{});
  table.add(
      "plugin:notification|register_action_types", Run::Sync,
      [](Json types, AppHandle app) -> VoidResult {
        auto service = service_of(app);
        if (!service) return std::unexpected(service.error());
        // `arg::Any` admits any JSON, so the array check is made here and wrapped to name the
        // command and argument. Only the outer type is checked; the entries go on as given. The
        // service is looked up first, so without one that error is reported even for a wrong type.
        if (!types.is_array()) {
          return std::unexpected(commands::invalid_args("plugin:notification|register_action_types", "types",
                                                        commands::invalid_type(types, "a sequence of action types")));
        }
        (*service)->register_action_types(std::move(types));
        return {};
      },
      arg::Any{"types"}, arg::App{});
}

}  // namespace velmora::bridge::shell_ops
