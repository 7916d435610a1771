/*
 * Turns fixed table rows into window options through one shared builder, so the windows described
 * here all start hidden, undecorated and transparent. Openers pick a row by enum value, while the
 * settings window has its own row because its page address is composed for each call.
 */
#include "secondary_windows/window_table.hpp"

#include <optional>
#include <string>

namespace velmora::secondary_windows {
namespace {

using platform::Size;

// The views point at string constants that live as long as the program; build copies them into
// owned strings.
struct Row {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  Size size;
  Size min_size;
  std::optional<Size> max_size;
  bool always_on_top;
  bool resizable;
  bool center;
};

platform::WindowOptions build(const Row& row) {
  platform::WindowOptions options;
  options.label = std::string(row.label);
  options.page = std::string(row.page);
  options.title = std::string(row.title);
  options.size = row.size;
  options.min_size = row.min_size;
  options.max_size = row.max_size;
  options.always_on_top = row.always_on_top;
  options.resizable = row.resizable;
  options.center = row.center;
  // The page draws its own frame and corners.
  options.visible = false;
  options.decorations = false;
  options.transparent = true;
  options.shadow = false;
  return options;
}

const Row& row_of(SecondaryWindow window) {
  // The enum value is the index, so the rows must stay in the order of SecondaryWindow's
  // enumerators: calendar is 2 and takes the third row. Reordering only one side would give a
  // window another one's label, page and sizes.
  static const Row rows[] = {
      {kQuickAddLabel, "index.html?quick-add=1", "快速添加待办", {460, 218}, {400, 218}, Size{560, 820}, true,
       false, true},
      {kTodoEditorLabel, "index.html?todo-editor=1", "编辑待办", {500, 650}, {420, 520}, Size{720, 860}, false, true,
       false},
      {kCalendarLabel, "index.html?calendar=1", "Pemblor · 日历视图", {1100, 740}, {700, 480}, std::nullopt, false,
       true, true},
      {kExportLabel, "index.html?export=1", "导出", {480, 680}, {440, 520}, Size{1120, 900}, false, true, true},
  };
  return rows[static_cast<int>(window)];
}

}  // namespace

platform::WindowOptions window_options(SecondaryWindow window) {
  platform::WindowOptions options = build(row_of(window));
  // The calendar comes up beside the user's work without taking the keyboard from it.
  if (window == SecondaryWindow::calendar) options.focus = false;
  return options;
}

platform::WindowOptions settings_window_options(std::string_view page, std::string_view attempt) {
  // The page is left empty here and filled in below: page "general" with attempt "7" becomes
  // "index.html?settings=1&page=general&attempt=7".
  static const Row row{kSettingsLabel, "", "设置 - Pemblor", {520, 600}, {480, 460}, std::nullopt, false, true, true};
  platform::WindowOptions options = build(row);
  options.page = std::string("index.html?settings=1&page=").append(page).append("&attempt=").append(attempt);
  options.parent = "main";
  return options;
}

}  // namespace velmora::secondary_windows
