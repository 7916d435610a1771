#include "directives.hpp"

#include <utility>

#include "account_session/account_session.hpp"
#include "account_session/closed_account.hpp"
#include "platform/fake/fake_desktop_session.hpp"
#include "platform/fake/fake_menus.hpp"
#include "platform/fake/fake_notifications.hpp"
#include "platform/fake/fake_rail_preview_overlay.hpp"
#include "platform/fake/fake_tray.hpp"

namespace velmora::harness {

void DirectiveTable::add(std::string name, Directive directive) {
  directives_.insert_or_assign(std::move(name), std::move(directive));
}

std::expected<Json, std::string> DirectiveTable::run(std::string_view name, const Json& line,
                                                     HarnessContext& context) const {
  auto it = directives_.find(name);
  if (it == directives_.end()) return std::unexpected("unknown harness directive: " + std::string(name));
  try {
    return it->second(line, context);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("harness directive failed: ") + e.what());
  }
}

namespace {

// {"harness":"sign_in","accountId":"<id>"}: <id> becomes the signed-in account, as after a real
// sign-in. Nothing is mounted: the page (or the test) then calls `activate_account_data`, which
// mounts the account's data space exactly as in the program.
std::expected<Json, std::string> sign_in(const Json& line, HarnessContext&) {
  auto id = line.find("accountId");
  if (id == line.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
    return std::unexpected(std::string("sign_in needs a non-empty text accountId"));
  }
  account_session::set_signed_in_account(id->get<std::string>());
  return Json(nullptr);
}

// {"harness":"closed_account"}: the record of a confirmed account closure, without consuming it:
// {"accountId", "ageMs"}, or null when there is none.
std::expected<Json, std::string> closed_account(const Json&, HarnessContext&) {
  auto access = account_session::lock_closed_account_state();
  if (!access) return std::unexpected(access.error());
  const auto& record = access->record();
  if (!record) return Json(nullptr);
  const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(account_session::MonotonicClock::now() -
                                                                         record->confirmed_at);
  return Json{{"accountId", record->account_id}, {"ageMs", age.count()}};
}

// The desktop the harness plays: its fakes, reached through the application handle.
template <class Fake, class Service>
std::expected<Fake*, std::string> fake_of(Service* service, std::string_view what) {
  auto* fake = dynamic_cast<Fake*>(service);
  if (fake == nullptr) return std::unexpected("the harness has no fake " + std::string(what));
  return fake;
}

std::expected<std::string, std::string> text_member(const Json& line, const char* key) {
  auto it = line.find(key);
  if (it == line.end() || !it->is_string()) return std::unexpected(std::string(key) + " must be a text");
  return it->get<std::string>();
}

std::expected<bool, std::string> bool_member(const Json& line, const char* key) {
  auto it = line.find(key);
  if (it == line.end() || !it->is_boolean()) return std::unexpected(std::string(key) + " must be a boolean");
  return it->get<bool>();
}

// {"harness":"tray","id":"velmora-tray"}: the icon as the fake tray holds it (null when none).
std::expected<Json, std::string> tray(const Json& line, HarnessContext& context) {
  auto fake = fake_of<platform::fake::FakeTray>(context.app.tray, "tray");
  if (!fake) return std::unexpected(fake.error());
  auto id = text_member(line, "id");
  if (!id) return std::unexpected(id.error());
  auto icon = (*fake)->icon(*id);
  if (!icon) return Json(nullptr);
  Json items = Json::array();
  if (icon->options.menu) {
    for (const auto& item : icon->options.menu->items) items.push_back(Json::array({item.id, item.text}));
  }
  return Json{{"items", items}, {"title", icon->options.title ? Json(*icon->options.title) : Json(nullptr)},
              {"tooltip", icon->options.tooltip ? Json(*icon->options.tooltip) : Json(nullptr)},
              {"visible", icon->visible}};
}

// {"harness":"choose_menu_item","id":"<item id>"}: the user chooses that item of a menu.
std::expected<Json, std::string> choose_menu_item(const Json& line, HarnessContext& context) {
  auto fake = fake_of<platform::fake::FakeMenus>(context.app.menus, "menus");
  if (!fake) return std::unexpected(fake.error());
  auto id = text_member(line, "id");
  if (!id) return std::unexpected(id.error());
  (*fake)->choose(*id);
  return Json(nullptr);
}

// {"harness":"hotkeys"}: the registered global hotkeys; with "press":"<id>" that one is pressed
// first (answering whether it was registered); with "take":"<id>" another program holds it.
std::expected<Json, std::string> hotkeys(const Json& line, HarnessContext& context) {
  auto fake = fake_of<platform::fake::FakeGlobalShortcuts>(context.app.global_shortcuts, "global shortcuts");
  if (!fake) return std::unexpected(fake.error());
  if (auto take = text_member(line, "take")) (*fake)->take(*take);
  if (auto press = text_member(line, "press")) return Json((*fake)->press(*press));
  return Json((*fake)->registered());
}

// {"harness":"notifications"}: what reached the desktop; with "server": bool the server comes or goes.
std::expected<Json, std::string> notifications(const Json& line, HarnessContext& context) {
  if (auto server = bool_member(line, "server")) {
    auto* delivery = context.notification_delivery;
    if (delivery == nullptr) return std::unexpected(std::string("the harness has no fake notifications"));
    delivery->set_server_available(*server);
  }
  Json shown = Json::array();
  if (context.notification_delivery != nullptr) {
    for (const auto& n : context.notification_delivery->delivered()) {
      shown.push_back(Json{{"body", n.body}, {"silent", n.silent}, {"title", n.title}});
    }
  }
  return shown;
}

// {"harness":"screen_locked","locked":bool}
std::expected<Json, std::string> screen_locked(const Json& line, HarnessContext& context) {
  auto fake = fake_of<platform::fake::FakeSessionMonitor>(context.app.session_monitor, "session monitor");
  if (!fake) return std::unexpected(fake.error());
  auto locked = bool_member(line, "locked");
  if (!locked) return std::unexpected(locked.error());
  (*fake)->set_unlocked(!*locked);
  return Json(nullptr);
}

Json rect_json(const platform::Rect& r) {
  return Json::array({r.position.x, r.position.y, r.size.width, r.size.height});
}

// {"harness":"rail_preview"}: the preview overlay as painted, or null while closed:
// {"frame": [x, y, w, h], "rows": [{"shape", "clip", "label", "padlock", "badge"}]}.
std::expected<Json, std::string> rail_preview(const Json&, HarnessContext& context) {
  auto fake = fake_of<platform::fake::FakeRailPreviewOverlay>(context.app.rail_preview, "rail preview overlay");
  if (!fake) return std::unexpected(fake.error());
  const auto& scene = (*fake)->scene();
  if (!scene) return Json(nullptr);
  Json rows = Json::array();
  for (const auto& row : scene->rows) {
    rows.push_back(Json{{"shape", rect_json(row.shape)},
                        {"clip", rect_json(row.clip)},
                        {"label", row.label.text},
                        {"padlock", row.padlock.has_value()},
                        {"badge", row.badge ? Json(row.badge->number.text) : Json(nullptr)}});
  }
  return Json{{"frame", rect_json(scene->frame)}, {"rows", rows}};
}

}  // namespace

DirectiveTable standard_directives() {
  DirectiveTable table;
  table.add("sign_in", &sign_in);
  table.add("closed_account", &closed_account);
  table.add("tray", &tray);
  table.add("choose_menu_item", &choose_menu_item);
  table.add("hotkeys", &hotkeys);
  table.add("notifications", &notifications);
  table.add("screen_locked", &screen_locked);
  table.add("rail_preview", &rail_preview);
  return table;
}

}  // namespace velmora::harness
