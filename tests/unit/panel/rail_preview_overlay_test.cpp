// The overlay's layout (where tabs, clips, labels, padlocks and badges go at the proposed width),
// its life on a fake clock (the close check), and the command body's order of checks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "panel/rail_preview/overlay_layout.hpp"
#include "panel/rail_preview/preview_presenter.hpp"
#include "panel/rail_preview/update_command.hpp"
#include "platform/fake/fake_rail_preview_overlay.hpp"
#include "platform/fake/fake_shell.hpp"

namespace velmora::panel::rail_preview {
namespace {

using namespace std::chrono_literals;
using platform::Rect;

// A row whose clip spans the whole tab, so nothing counts as scrolled away until a test moves
// clip_top or clip_bottom. The anchor is the x of the edge that stays fixed while the width
// changes.
RailWidthPreviewRow tab(double anchor, double top, double height = 24) {
  RailWidthPreviewRow row;
  row.anchor = anchor;
  row.top = top;
  row.height = height;
  row.clip_top = top;
  row.clip_bottom = top + height;
  row.corners = {6, 0, 0, 6};
  row.background = 0x00FF00;
  row.foreground = 0x0000FF;
  row.label = "待办";
  row.font_family = "Noto Sans";
  row.font_size = 11;
  row.padding = 5;
  return row;
}

RailWidthPreview preview_of(double width, bool grows_right, std::vector<RailWidthPreviewRow> rows) {
  // At scale 1 the expected numbers below can be read directly in page points.
  return RailWidthPreview{.width = width, .scale = 1, .grows_right = grows_right, .rows = std::move(rows)};
}

TEST(RailPreviewLayout, TabsGrowFromTheirFixedEdgeInsideA36PointMargin) {
  struct Case {
    const char* what;
    bool grows_right;
    Rect frame;      // page coordinates
    double shape_x;  // overlay coordinates
    double badge_x;
  };
  // Two tabs at anchor 300, width 80, tops 100 and 130; a badge 4 points from the moving edge.
  const Case cases[] = {
      {"docked right: the right edge stays", false, Rect{{220 - 36, 64}, {80 + 72, 126}}, 36, 36 + 4},
      {"docked left: the left edge stays", true, Rect{{300 - 36, 64}, {80 + 72, 126}}, 36, 36 + 80 + 4},
  };
  // Docked right, the tab reaches from 300 - 80 = 220 to 300; docked left, from 300 to 380. The
  // two tabs cover y 100 to 154, so the frame is 54 + 72 = 126 high. Subtracting the frame's
  // origin turns page positions into overlay ones: the second tab lands at 130 - 64 = 66.
  for (const auto& c : cases) {
    auto first = tab(300, 100);
    // The badge starts 4 points above the tab and lies within the margin, so the frame does not
    // grow for it. Its offset counts from the moving edge, which is the left one when docked right
    // and the right one when docked left.
    first.badge = RailWidthPreviewBadge{.count = 3, .edge_offset = 4, .top = 96, .size = 14, .font_size = 8};
    auto scene = overlay_scene(preview_of(80, c.grows_right, {first, tab(300, 130)}));
    ASSERT_TRUE(scene) << c.what;
    EXPECT_EQ(scene->frame, c.frame) << c.what;
    EXPECT_EQ(scene->rows[0].shape, (Rect{{c.shape_x, 36}, {80, 24}})) << c.what;
    EXPECT_EQ(scene->rows[1].shape.position.y, 66) << c.what;
    ASSERT_TRUE(scene->rows[0].badge);
    EXPECT_EQ(scene->rows[0].badge->oval, (Rect{{c.badge_x, 32}, {14, 14}})) << c.what;
  }
}

TEST(RailPreviewLayout, AHalfScrolledTabIsClippedButItsBadgeIsNot) {
  auto row = tab(300, 100, 40);
  row.clip_top = 120;  // the upper half is scrolled out of the list
  row.badge = RailWidthPreviewBadge{.count = 1, .edge_offset = -10, .top = 96, .size = 14, .font_size = 8};
  auto scene = overlay_scene(preview_of(60, false, {row}));
  ASSERT_TRUE(scene);
  const auto& drawn = scene->rows[0];
  // The frame is measured from the visible part, not from the tab's own top: 120 - 36 = 84. The
  // shape keeps its full height of 40 and starts at 100 - 84 = 16, while the clip begins at 36 and
  // shows the lower 20 points.
  EXPECT_EQ(scene->frame.position.y, 120 - 36);
  EXPECT_EQ(drawn.shape, (Rect{{36, 16}, {60, 40}}));
  EXPECT_EQ(drawn.clip, (Rect{{36, 36}, {60, 20}}));
  EXPECT_EQ(drawn.badge->oval.position.y, 96 - 84);  // above the clip, drawn whole

  // The clip would be 115 - 120 = -5 high and becomes 0. The scene still exists, so a fully
  // scrolled-out row is not treated as a preview without rows.
  row.clip_bottom = row.clip_top - 5;  // nothing visible: an empty clip, never a negative one
  scene = overlay_scene(preview_of(60, false, {row}));
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->rows[0].clip.size.height, 0);
}

TEST(RailPreviewLayout, LabelsCornersAndPadlocks) {
  struct Case {
    const char* what;
    void (*change)(RailWidthPreviewRow&);
    std::string text;
    double text_x;
    double text_width;
    bool bold;
    std::array<double, 4> corners;
  };
  // Width 60, height 24: text from x + padding over 60 - 2 × padding, corners at most 12.
  const Case cases[] = {
      {"plain", [](RailWidthPreviewRow&) {}, "待办", 41, 50, false, {6, 0, 0, 6}},
      {"add button", [](RailWidthPreviewRow& r) { r.add = true; }, "+", 41, 50, false, {6, 0, 0, 6}},
      {"locked leaves room for the padlock", [](RailWidthPreviewRow& r) { r.locked = true; }, "待办", 41, 40, false,
       {6, 0, 0, 6}},
      {"padding wider than the tab", [](RailWidthPreviewRow& r) { r.padding = 40; }, "待办", 76, 0, false,
       {6, 0, 0, 6}},
      {"weight 599", [](RailWidthPreviewRow& r) { r.font_weight = 599; }, "待办", 41, 50, false, {6, 0, 0, 6}},
      {"weight 600 is bold", [](RailWidthPreviewRow& r) { r.font_weight = 600; }, "待办", 41, 50, true, {6, 0, 0, 6}},
      {"radii clamped to half the shorter side", [](RailWidthPreviewRow& r) { r.corners = {30, -4, NAN, 12}; },
       "待办", 41, 50, false, {12, 0, 0, 12}},
  };
  for (const auto& c : cases) {
    // With the margin of 36 and a padding of 5, the text starts at 41 and is 60 - 10 = 50 wide. A
    // padding of 40 would leave 60 - 80 = -20, which is held at 0. Corner radii are limited to
    // half of 24, so 30 becomes 12, and a negative or NaN radius becomes 0.
    auto row = tab(300, 100);
    c.change(row);
    auto scene = overlay_scene(preview_of(60, false, {row}));
    ASSERT_TRUE(scene) << c.what;
    const auto& label = scene->rows[0].label;
    EXPECT_EQ(label.text, c.text) << c.what;
    EXPECT_EQ(label.box, (Rect{{c.text_x, 36}, {c.text_width, 24}})) << c.what;
    EXPECT_EQ(label.bold, c.bold) << c.what;
    EXPECT_EQ(scene->rows[0].corners, c.corners) << c.what;
  }
  // The locked label is 10 points narrower than the plain one and ends at 41 + 40 = 81, two points
  // before the padlock's x of 83. The padlock is placed from the tab's right edge, inside the
  // padding.
  auto locked = tab(300, 100);
  locked.locked = true;
  auto scene = overlay_scene(preview_of(60, false, {locked}));
  ASSERT_TRUE(scene->rows[0].padlock);
  EXPECT_EQ(*scene->rows[0].padlock, (platform::Point{36 + 60 - 5 - 8, 36 + 7}));
}

TEST(RailPreviewLayout, ColoursAndBadgeNumbers) {
  // Red sits in the lowest byte, green in the next and blue in the third, the reverse of the usual
  // web notation. Each byte is divided by 255.
  EXPECT_EQ(unpack_colour(0x0000FF), (platform::PreviewColour{1, 0, 0}));
  EXPECT_EQ(unpack_colour(0xFF00FF00), (platform::PreviewColour{0, 1, 0}));  // the top byte is ignored
  EXPECT_EQ(unpack_colour(0x330000), (platform::PreviewColour{0, 0, 0x33 / 255.0}));
  // Counts above 99 are shown as plain 99, without a plus sign, up to the largest 32-bit value.
  const std::pair<std::uint32_t, const char*> numbers[] = {
      {0, "0"}, {7, "7"}, {99, "99"}, {100, "99"}, {4294967295u, "99"}};
  for (auto [count, text] : numbers) EXPECT_EQ(badge_number(count), text) << count;
}

TEST(RailPreviewLayout, NothingToDrawClosesInsteadOfDrawing) {
  EXPECT_FALSE(overlay_scene(preview_of(60, false, {})));
  // Positions far apart would ask for a window larger than any screen.
  EXPECT_FALSE(overlay_scene(preview_of(60, false, {tab(0, 0), tab(20000, 0)})));
  // The limit applies to height as well as width: rows spread over 9000 points give no scene, rows
  // spread over 4000 still do.
  EXPECT_FALSE(overlay_scene(preview_of(60, false, {tab(0, 0), tab(0, 9000)})));
  EXPECT_TRUE(overlay_scene(preview_of(60, false, {tab(0, 0), tab(0, 4000)})));
  // Broken JSON, a JSON null, a record with missing members and a complete record without rows all
  // end in the same empty result, so the caller needs no separate error path.
  for (const char* text : {"", "{", "null", "{\"width\":60}", "{\"width\":60,\"scale\":1,\"growsRight\":true,\"rows\":[]}"}) {
    EXPECT_FALSE(overlay_scene_from_text(text)) << text;
  }
  // Going through the text must lose nothing that the layout uses, so both routes have to produce
  // equal scenes.
  auto preview = preview_of(60, true, {tab(10, 10)});
  EXPECT_EQ(overlay_scene_from_text(rail_width_preview_text(preview)), overlay_scene(preview));
}

// Time moves only when a test calls advance or the code under test sleeps. A sleep adds its
// duration and returns at once, so the timing tests neither wait nor depend on the machine's
// speed.
class FakeClock final : public lib::MonotonicClock {
 public:
  time_point now() const override { return time_point(std::chrono::milliseconds(ms_.load())); }
  void sleep_for(std::chrono::milliseconds duration) const override { ms_ += duration.count(); }
  void advance(std::chrono::milliseconds duration) { ms_ += duration.count(); }

 private:
  // Mutable because sleep_for is const in the interface and yet has to move the time.
  mutable std::atomic<std::int64_t> ms_{5'000'000};
};

// The presenter is declared after the two fakes and the clock it is built with, so it is created
// after them and the fixture lets go of it before they are destroyed. Tests drive it through those
// same objects.
struct PresenterFixture : ::testing::Test {
  platform::fake::FakeRailPreviewOverlay overlay;
  platform::fake::FakeShell shell;
  FakeClock clock;
  std::shared_ptr<PreviewPresenter> presenter = std::make_shared<PreviewPresenter>(overlay, shell, clock);
  std::string record = rail_width_preview_text(preview_of(80, false, {tab(300, 100)}));
};

TEST_F(PresenterFixture, ClosesMoreThanOneAndAHalfSecondsAfterTheLastUpdateOnceNoButtonIsHeld) {
  ASSERT_TRUE(presenter->present(record));
  EXPECT_EQ(overlay.check_interval(), 500ms);
  clock.advance(1000ms);
  ASSERT_TRUE(presenter->present(record));  // an update starts the wait again
  // 2500 ms have now passed since the first preview but exactly 1500 ms since the second, so the
  // check below would close the overlay if the update had not restarted the wait.
  clock.advance(1500ms);
  overlay.run_check();
  EXPECT_TRUE(overlay.shown()) << "exactly 1.5 s is not more than 1.5 s";
  clock.advance(1ms);
  // The wait is already over at 1501 ms, so the held buttons alone keep the overlay open.
  for (unsigned button : {platform::kLeftButton, platform::kRightButton | platform::kMiddleButton}) {
    shell.set_pressed_buttons(button);
    overlay.run_check();
    EXPECT_TRUE(overlay.shown()) << "a held button keeps the preview";
  }
  // The clock does not move between the release and the check: letting go does not start a new
  // wait.
  shell.set_pressed_buttons(0);
  overlay.run_check();
  EXPECT_FALSE(overlay.shown());
  EXPECT_FALSE(overlay.check_interval()) << "closing stops the checks";

  ASSERT_TRUE(presenter->present(record));  // the next preview creates it again, with its checks
  EXPECT_TRUE(overlay.shown());
  EXPECT_EQ(overlay.check_interval(), 500ms);
}

TEST_F(PresenterFixture, NullUnreadableAndEmptyPreviewsClose) {
  const std::optional<std::string> closing[] = {
      std::nullopt, std::string("not json"), rail_width_preview_text(preview_of(80, false, {}))};
  for (const auto& text : closing) {
    // The overlay is opened again for each text, since otherwise the later cases would find it
    // closed already and prove nothing.
    ASSERT_TRUE(presenter->present(record));
    ASSERT_TRUE(overlay.shown());
    // Closing counts as success even for unreadable text, so present reports no failure here.
    EXPECT_TRUE(presenter->present(text));
    EXPECT_FALSE(overlay.shown()) << text.value_or("null");
  }
}

struct CommandFixture : PresenterFixture {
  // The command needs an existing main window to succeed. A fatal failure here makes GoogleTest
  // skip the test body.
  void SetUp() override {
    platform::WindowOptions main;
    main.label = "main";
    ASSERT_TRUE(shell.create_window(main));
  }
  std::expected<void, std::string> update(std::string_view caller, std::optional<RailWidthPreview> preview) {
    return update_rail_width_preview(shell, presenter, caller, preview);
  }
};

TEST_F(CommandFixture, ChecksEverythingBeforeAnyWindowChanges) {
  auto good = preview_of(80, false, {tab(300, 100)});
  // 47.9 lies just below the lower width limit of 48, so this record is readable but refused by
  // the check.
  auto too_narrow = preview_of(47.9, false, {tab(300, 100)});
  ASSERT_TRUE(update("main", good));
  // The count is the baseline for the refusals below and shows that the overlay has been reached
  // by the time update returns.
  ASSERT_EQ(overlay.shows(), 1);

  struct Case {
    const char* caller;
    std::optional<RailWidthPreview> preview;
    std::string error;
  };
  // The first row is wrong in both ways and must report the caller. The second shows that another
  // window may not even close the preview, although an empty preview has no record to check.
  const Case refused[] = {
      {"calendar", too_narrow, "仅主面板可预览页签宽度"},  // the caller before the record
      {"note-1", std::nullopt, "仅主面板可预览页签宽度"},
      {"main", too_narrow, "无效的页签预览"},
  };
  for (const auto& c : refused) {
    auto answer = update(c.caller, c.preview);
    ASSERT_FALSE(answer) << c.caller;
    EXPECT_EQ(answer.error(), c.error) << c.caller;
  }
  EXPECT_EQ(overlay.shows(), 1);
  // The count alone would miss a scene that was replaced or closed, so the content is compared
  // too.
  EXPECT_EQ(overlay.scene(), overlay_scene(good)) << "a refused update leaves the preview as it was";

  ASSERT_TRUE(update("main", std::nullopt));
  EXPECT_FALSE(overlay.shown());
}

TEST_F(CommandFixture, AGoneMainWindowIsReportedNotDrawnOver) {
  // The caller's label and the record are both valid, so the error can come from nothing but the
  // absent window.
  ASSERT_TRUE(shell.destroy_window("main"));
  auto answer = update("main", preview_of(80, false, {tab(300, 100)}));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "原生窗口已关闭");
  EXPECT_FALSE(overlay.shown());
}

}  // namespace
}  // namespace velmora::panel::rail_preview
