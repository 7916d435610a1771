#include <gtest/gtest.h>

#include <string>

#include "global_shortcuts/shortcut_settings.hpp"
#include "platform/desktop/notification_markup.hpp"
#include "platform/global_shortcuts.hpp"

namespace velmora {
namespace {

// The text form of the web UI reaches the desktop as one hotkey id; "Meta" alone becomes Super.
TEST(HotkeyText, ReadsTheWebFormIntoOneHotkey) {
  struct Case {
    const char* text;
    const char* id;  // empty: refused
  };
  const Case cases[] = {
      {"Ctrl+Shift+Space", "Ctrl+Shift+Space"},
      {"shift+CONTROL+space", "Ctrl+Shift+Space"},      // any case and order
      {"Meta+Shift+Enter", "Shift+Super+Enter"},        // Meta is the Command key
      {"Cmd+Option+k", "Alt+Super+K"},
      {"Command+Alt+F12", "Alt+Super+F12"},
      {"Ctrl+ArrowUp", "Ctrl+ArrowUp"},
      {"Ctrl+Return", "Ctrl+Enter"},
      {"Alt+/", "Alt+/"},
      {"F24", "F24"},
      {"Ctrl+Shift", ""},                               // no key
      {"Ctrl+Shift+Space+K", ""},                       // two keys
      {"Ctrl+Ctrl+K", ""},                              // repeated modifier
      {"Hyper+K", ""},
      {"Ctrl+", ""},
      {"Ctrl+F25", ""},
      {"Ctrl+F0", ""},
      {"Ctrl+\xC3\xA9", ""},                            // not ASCII
      {"", ""},
  };
  for (const auto& c : cases) {
    auto hotkey = global_shortcuts::normalize_accelerator(c.text);
    if (*c.id == '\0') {
      EXPECT_FALSE(hotkey) << c.text;
    } else {
      ASSERT_TRUE(hotkey) << c.text << ": " << hotkey.error();
      EXPECT_EQ(hotkey->id(), c.id) << c.text;
    }
  }
}

// Only a part that is exactly "Meta" is renamed: "meta" goes to the facility as it is.
TEST(HotkeyText, OnlyTheExactWordMetaIsTheCommandKey) {
  EXPECT_FALSE(global_shortcuts::normalize_accelerator("meta+K"));
  EXPECT_FALSE(platform::parse_hotkey("Meta+K"));
  EXPECT_TRUE(global_shortcuts::normalize_accelerator("Meta+K"));
}

TEST(NotificationMarkup, EscapesEveryMarkupCharacterAndNothingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
      {"<b>粗体</b>", "&lt;b&gt;粗体&lt;/b&gt;"},
      {"it's \"quoted\"", "it&apos;s &quot;quoted&quot;"},
      {"&amp;", "&amp;amp;"},
      {"plain 文本", "plain 文本"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(platform::desktop::escape_body_markup(text), escaped) << text;
}

}  // namespace
}  // namespace velmora
