// Accelerator texts: what is accepted, how it is read, what is refused.
#include <gtest/gtest.h>

#include "bridge/shell_ops/menu_model.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::bridge::shell_ops {
namespace {

TEST(AcceleratorTest, ReadsModifiersAndOneKey) {
  struct Case {
    const char* text;
    bool control, alt, shift, super;
    const char* key;
  };
  // Cmd, CmdOrCtrl and Ctrl set control, Option sets alt, Meta and Super set super. Letter case
  // and the order of modifiers do not matter, and a key can stand alone, as Esc does. Return
  // becomes enter and Esc becomes escape.
  const Case cases[] = {
      {"Cmd+H", true, false, false, false, "h"},
      {"CmdOrCtrl+Shift+N", true, false, true, false, "n"},
      {"alt+cmd+h", true, true, false, false, "h"},
      {"Option+Super+F12", false, true, false, true, "f12"},
      {"Ctrl+Plus", true, false, false, false, "plus"},
      {"Shift+Return", false, false, true, false, "enter"},
      {"Esc", false, false, false, false, "escape"},
      {"Meta+PageDown", false, false, false, true, "pagedown"},
      {"Ctrl+,", true, false, false, false, ","},
  };
  for (const auto& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_OK(parsed) << c.text;
    // The text is kept as typed, while the key is lower-cased: "Cmd+H" keeps its text and yields
    // "h".
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->control, c.control) << c.text;
    EXPECT_EQ(parsed->alt, c.alt) << c.text;
    EXPECT_EQ(parsed->shift, c.shift) << c.text;
    EXPECT_EQ(parsed->super, c.super) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

TEST(AcceleratorTest, RefusesWhatNoKeyboardCanType) {
  // F0 and F25 fall outside the function keys, and F01 fails for its leading zero. Ctrl++ fails
  // because the plus key is written Plus.
  for (const char* text : {"", "Cmd+", "+", "Ctrl++", "Hyper+K", "Cmd+Shift", "F0", "F25", "F01", "Ctrl+Space Bar",
                           "Ctrl+中", "Ctrl+ ", "Cmd+HH"}) {
    auto parsed = parse_accelerator(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), std::string("无效的快捷键：") + text);
  }
}

}  // namespace
}  // namespace velmora::bridge::shell_ops
