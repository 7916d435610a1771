/*
 * Carries out desktop requests through the platform services held in the app handle: login
 * autostart, the font list, notifications and the check for an unlocked screen. Absent services
 * are handled here, mostly by returning a message ready to show to the user. The helpers at the
 * top decode UTF-8 by hand, which serves both the case-insensitive font order and the trimming
 * that detects blank notifications. Font queries must run on the main thread, so a call from
 * another thread is handed over and its answer passed back through a shared slot.
 */
#include "system_services/system_services.hpp"

#include <algorithm>
#include <array>
#include <locale>
#include <memory>
#include <utility>

#include "platform/autostart.hpp"
#include "platform/notifications.hpp"
#include "platform/session_monitor.hpp"
#include "platform/shell.hpp"
#include "platform/system_fonts.hpp"

namespace velmora::system_services {
namespace {

constexpr std::string_view kMainLabel = "main";

// One code point of UTF-8 at `at` (advanced past it); a malformed byte stands for itself.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one, such
  // as a stray continuation byte.
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  if (length <= 1 || at + length > text.size()) {
    ++at;
    return lead;
  }
  // The mask drops the length bits of the lead byte. For C3 A9 the length is 2, so 0xC3 & 0x1F
  // gives 3, and (3 << 6) | 0x29 gives 0xE9.
  char32_t value = lead & (0x7f >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) {
      // Only the lead byte is consumed, so decoding resumes at the very next byte and a broken
      // sequence does not swallow the valid text after it.
      ++at;
      return lead;
    }
    value = (value << 6) | (byte(at + i) & 0x3f);
  }
  at += length;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

// Built once, on first use. std::locale throws when the system lacks the named locale; the classic
// one then still lowers ASCII letters.
const std::locale& unicode_locale() {
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return locale;
}

std::string unicode_lower(std::string_view text) {
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(unicode_locale());
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    append_utf8(out, static_cast<char32_t>(ctype.tolower(static_cast<wchar_t>(c))));
  }
  return out;
}

bool white_space(char32_t c) {
  // The last two entries lie outside Unicode's White_Space property but are trimmed as well. The
  // zero-width space 0x200b is in neither the list nor the ranges, so it counts as content.
  static constexpr std::array<char32_t, 10> kOther{0x85, 0xa0, 0x1680, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0x180e, 0xfeff};
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || (c >= 0x2000 && c <= 0x200a) ||
         std::find(kOther.begin(), kOther.end(), c) != kOther.end();
}

std::string not_shown_text(const std::string& reason) {
  if (reason == platform::kNotificationsUnavailableText) return "系统通知未能显示：通知服务不可用";
  return "系统通知未能显示：" + reason;
}

}  // namespace

std::expected<bool, std::string> autostart_is_enabled(commands::AppHandle app) {
  if (app.autostart == nullptr) return std::unexpected(std::string("核对开机启动状态失败：开机启动不可用"));
  auto enabled = app.autostart->is_enabled();
  if (!enabled) return std::unexpected("核对开机启动状态失败：" + enabled.error());
  return *enabled;
}

std::expected<void, std::string> apply_autostart(commands::AppHandle app, bool enable) {
  const std::string prefix = enable ? "登记开机启动失败：" : "移除开机启动失败：";
  if (app.autostart == nullptr) return std::unexpected(prefix + "开机启动不可用");
  auto changed = enable ? app.autostart->enable() : app.autostart->disable();
  if (!changed) return std::unexpected(prefix + changed.error());
  // Success of the call alone is not enough: the state is read back, and a registration that did
  // not take effect is reported as an error.
  auto now = autostart_is_enabled(app);
  if (!now) return std::unexpected(now.error());
  if (*now != enable) {
    return std::unexpected(std::string("系统未确认开机自动启动已") + (enable ? "开启" : "关闭") +
                           "，请重试并检查系统启动应用设置");
  }
  return {};
}

std::vector<std::string> sorted_font_families(std::vector<std::string> families) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(families.size());
  for (auto& name : families) {
    std::string key = unicode_lower(name);
    keyed.emplace_back(std::move(key), std::move(name));
  }
  // Ties broken by the name itself, so that exact repeats always end up side by side.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  out.reserve(keyed.size());
  for (auto& [key, name] : keyed) {
    // Only exact repeats are dropped. "arial", "Arial", "arial" share one key, sort to "Arial",
    // "arial", "arial", and leave "Arial", "arial".
    if (out.empty() || out.back() != name) out.push_back(std::move(name));
  }
  return out;
}

std::expected<std::vector<std::string>, std::string> collect_system_fonts(commands::AppHandle app) {
  if (app.shell == nullptr || !app.shell->window_exists(kMainLabel)) return std::unexpected(std::string("主窗口不存在"));
  platform::Shell* shell = app.shell;
  platform::SystemFonts* fonts = app.fonts;
  // The window is checked again inside the query, since it may close between the request and the
  // moment the main thread gets to it.
  auto query = [shell, fonts]() -> std::expected<std::vector<std::string>, std::string> {
    if (!shell->on_main_thread()) return std::unexpected(std::string("AppKit 必须在主线程运行"));
    if (!shell->window_exists(kMainLabel)) return std::unexpected(std::string("原生窗口已关闭"));
    if (fonts == nullptr) return std::unexpected(std::string("无法读取字体列表"));
    auto families = fonts->font_families();
    if (!families) return std::unexpected(families.error());
    return sorted_font_families(std::move(*families));
  };
  if (shell->on_main_thread()) return query();
  // The slot is shared with the queued callable, so it outlives whichever side finishes first. It
  // starts as a successful empty list, so it may be read only after the query has run; the code
  // relies on run_on_main returning no earlier than that.
  auto answer = std::make_shared<std::expected<std::vector<std::string>, std::string>>();
  if (auto ran = shell->run_on_main([answer, query] { *answer = query(); }); !ran) return std::unexpected(ran.error());
  return std::move(*answer);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!white_space(next_code_point(text, next))) break;
    begin = next;
  }
  // Scans forward, because the decoder cannot step backwards, and moves `end` past each character
  // that is not white space. For "  hi \n" `begin` is 2 and `end` stops at 4, giving "hi". Blank
  // text leaves both at its end. The result is a view into `text` and must not outlive it.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    if (!white_space(next_code_point(text, at))) end = at;
  }
  return text.substr(begin, end - begin);
}

std::expected<void, std::string> show_os_notification(commands::AppHandle app, const std::string& title,
                                                      const std::string& body, std::optional<bool> silent) {
  // One non-blank part is enough. Trimming serves this test only; title and body are sent as
  // given.
  if (trim_white_space(title).empty() && trim_white_space(body).empty()) {
    return std::unexpected(std::string("通知内容为空"));
  }
  if (app.notifications == nullptr) return std::unexpected(not_shown_text(std::string(platform::kNotificationsUnavailableText)));
  platform::Notification notification;
  notification.title = title;
  notification.body = body;
  notification.silent = silent.value_or(false);
  if (auto shown = app.notifications->show(std::move(notification)); !shown) {
    return std::unexpected(not_shown_text(shown.error()));
  }
  return {};
}

// Without a session monitor the lock state is unknown and the desktop counts as ready, so
// reminders are not held back for good.
bool reminder_desktop_ready(commands::AppHandle app) {
  return app.session_monitor == nullptr || app.session_monitor->screen_unlocked();
}

}  // namespace velmora::system_services
