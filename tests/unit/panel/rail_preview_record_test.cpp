// The preview record: what the reader refuses and with which text, the limits, and the text the
// command hands to the main thread reading back as the same record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/rail_preview/preview_record.hpp"

namespace velmora::panel::rail_preview {
namespace {

// A complete row under the names the page uses. Tests change one member at a time, so anything
// refused can be traced to that change. Whole numbers serve for the floating-point members, which
// the reader accepts.
Json row_json() {
  return Json{{"anchor", 300},      {"top", 40},         {"height", 24},         {"clipTop", 40},
              {"clipBottom", 64},   {"corners", {6, 0, 0, 6}}, {"background", 0x336699}, {"foreground", 0xFFFFFF},
              {"label", "待办"},    {"fontFamily", "Noto Sans"}, {"fontSize", 11},  {"fontWeight", 600},
              {"padding", 5},       {"add", false},      {"locked", true},
              {"badge", {{"count", 120}, {"edgeOffset", -9}, {"top", 36}, {"size", 14}, {"fontSize", 8},
                         {"background", 0x3B30FF}, {"foreground", 0xFFFFFF}}}};
}

// The braces around row_json() make a list with one row, which the tests then reach as rows[0].
Json preview_json() { return Json{{"width", 96}, {"scale", 2}, {"growsRight", false}, {"rows", {row_json()}}}; }

// Dereferences the result unchecked, so it relies on preview_json() staying readable; an edit
// there that the reader refuses would break the tests that start from this record.
RailWidthPreview valid_preview() { return *read_rail_width_preview(preview_json()); }

TEST(RailPreviewRecord, ReaderNamesTheFirstMemberItCannotRead) {
  struct Case {
    const char* what;
    Json value;
    std::string error;
  };
  // Returns a changed copy, which leaves the base record intact for the other cases.
  auto without = [](const char* key) {
    auto v = preview_json();
    v.erase(key);
    return v;
  };
  auto with_row = [](const char* key, Json value) {
    auto v = preview_json();
    v["rows"][0][key] = std::move(value);
    return v;
  };
  // The wording separates two kinds of refusal: a value of the wrong kind, such as the text "96"
  // or 600.5 for a whole number, is an invalid type, while -1 is an integer but an invalid value
  // for an unsigned member. The incomplete badge is reported under count, without the name of its
  // row.
  const Case cases[] = {
      {"not an object", Json::array(), "invalid type: sequence, expected struct RailWidthPreview"},
      {"no width", without("width"), "missing field `width`"},
      {"text width", [] { auto v = preview_json(); v["width"] = "96"; return v; }(),
       "invalid type: string \"96\", expected f64"},
      {"rows not a list", [] { auto v = preview_json(); v["rows"] = 3; return v; }(),
       "invalid type: integer `3`, expected a sequence"},
      {"three corners", with_row("corners", {1, 2, 3}), "invalid length 3, expected an array of length 4"},
      {"negative colour", with_row("background", -1), "invalid value: integer `-1`, expected u32"},
      {"fractional weight", with_row("fontWeight", 600.5), "invalid type: floating point `600.5`, expected u32"},
      {"badge without count", with_row("badge", Json{{"size", 4}}), "missing field `count`"},
  };
  for (const auto& c : cases) {
    auto read = read_rail_width_preview(c.value);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error(), c.error) << c.what;
  }
}

TEST(RailPreviewRecord, BadgeMayBeAbsentOrNull) {
  auto null_badge = preview_json();
  // An explicit null and a missing member must both end as an empty optional, since the writer
  // produces the null form.
  null_badge["rows"][0]["badge"] = nullptr;
  auto no_badge = preview_json();
  no_badge["rows"][0].erase("badge");
  for (const auto& value : {null_badge, no_badge}) {
    auto read = read_rail_width_preview(value);
    ASSERT_TRUE(read) << value.dump();
    EXPECT_FALSE(read->rows[0].badge);
  }
}

TEST(RailPreviewRecord, LimitsAreInclusiveWhereTheyShouldBe) {
  struct Case {
    const char* what;
    void (*change)(RailWidthPreview&);
    bool passes;
  };
  // These limits belong to a check separate from the reader, so the records are changed directly
  // and not through JSON. Text limits count bytes, which equal characters here because the filler
  // is ASCII. NaN needs its own rows, as it is neither below 48 nor above 144 and would slip past
  // a plain range comparison. Corners go unchecked because the layout clamps them later.
  const Case cases[] = {
      {"width 48", [](RailWidthPreview& p) { p.width = 48; }, true},
      {"width 144", [](RailWidthPreview& p) { p.width = 144; }, true},
      {"width 47.9", [](RailWidthPreview& p) { p.width = 47.9; }, false},
      {"width 144.1", [](RailWidthPreview& p) { p.width = 144.1; }, false},
      {"width NaN", [](RailWidthPreview& p) { p.width = std::nan(""); }, false},
      {"64 rows", [](RailWidthPreview& p) { p.rows.resize(64, p.rows[0]); }, true},
      {"65 rows", [](RailWidthPreview& p) { p.rows.resize(65, p.rows[0]); }, false},
      {"no rows", [](RailWidthPreview& p) { p.rows.clear(); }, true},
      {"height 0", [](RailWidthPreview& p) { p.rows[0].height = 0; }, false},
      {"height 1000", [](RailWidthPreview& p) { p.rows[0].height = 1000; }, true},
      {"height 1000.5", [](RailWidthPreview& p) { p.rows[0].height = 1000.5; }, false},
      {"infinite anchor", [](RailWidthPreview& p) { p.rows[0].anchor = INFINITY; }, false},
      {"infinite clip", [](RailWidthPreview& p) { p.rows[0].clip_bottom = -INFINITY; }, false},
      {"NaN padding", [](RailWidthPreview& p) { p.rows[0].padding = std::nan(""); }, false},
      {"label 2048 bytes", [](RailWidthPreview& p) { p.rows[0].label = std::string(2048, 'a'); }, true},
      {"label 2049 bytes", [](RailWidthPreview& p) { p.rows[0].label = std::string(2049, 'a'); }, false},
      {"family 513 bytes", [](RailWidthPreview& p) { p.rows[0].font_family = std::string(513, 'a'); }, false},
      {"corners unchecked", [](RailWidthPreview& p) { p.rows[0].corners = {-5, 1e9, 0, 0}; }, true},
  };
  for (const auto& c : cases) {
    // Every case changes its own record, so no change carries over to the next.
    auto preview = valid_preview();
    c.change(preview);
    auto checked = check_rail_width_preview(preview);
    EXPECT_EQ(checked.has_value(), c.passes) << c.what;
    if (!checked) {
      EXPECT_EQ(checked.error(), "无效的页签预览") << c.what;
    }
  }
}

TEST(RailPreviewRecord, TextReadsBackAsTheSameRecordWithThePagesNames) {
  auto preview = valid_preview();
  preview.rows.push_back(preview.rows[0]);
  // The second row differs from the first in having no badge and a label with quotes and a line
  // break, which covers the null form and the escaping.
  preview.rows[1].badge.reset();
  preview.rows[1].label = "含 \"引号\" 与\n换行";
  const auto text = rail_width_preview_text(preview);
  // The label's line break must be written as an escape, which keeps the whole text on one line.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  auto json = Json::parse(text);
  // A missing badge is written as null and not left out.
  EXPECT_TRUE(json["rows"][1]["badge"].is_null());
  EXPECT_TRUE(json["rows"][0].contains("clipBottom"));
  // The comparison holds only if reading succeeds and yields an equal record, so it covers both at
  // once.
  EXPECT_EQ(read_rail_width_preview(json), preview);
}

}  // namespace
}  // namespace velmora::panel::rail_preview
