// Tray icon operations through the bridge: creation with and without a tray host, look-ups,
// setters, menus kept in step, and refusals.
#include "desktop_fixture.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::bridge::testing {
namespace {

using TrayOpsTest = DesktopTest;

TEST_F(TrayOpsTest, WithoutATrayHostTheIconIsCreatedButNotShown) {
  const Json created = ok("plugin:tray|new", {{"id", "velmora-tray"}, {"tooltip", "Pemblor"}});
  EXPECT_EQ(created["id"], "velmora-tray");
  // shown is false because the fake has no host yet; the icon still exists and can be found, so
  // the call is no failure.
  EXPECT_EQ(created["shown"], false);
  ASSERT_TRUE(tray.icon("velmora-tray"));
  // A look-up by id gives back the number from creation instead of registering the icon again.
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "velmora-tray"}}), created["rid"]);

  tray.set_host_available(true);
  EXPECT_EQ(ok("plugin:tray|new", {{"id", "second"}})["shown"], true);
  // Without an id the icon gets one of its own.
  const Json anonymous = ok("plugin:tray|new");
  // The generated id is built from the resource number: rid 7 would give tray-7.
  EXPECT_EQ(anonymous["id"], "tray-" + anonymous["rid"].dump());
}

TEST_F(TrayOpsTest, OptionsAndSettersReachTheIcon) {
  const Json image = ok("plugin:image|new", {{"rgba", {9, 9, 9, 255}}, {"width", 1}, {"height", 1}});
  const Json menu = ok("plugin:menu|new", {{"items", {{{"id", "show"}, {"text", "显示面板"}}}}});
  const Json rid = ok("plugin:tray|new", {{"id", "t"}, {"icon", image}, {"menu", menu}, {"tooltip", "Pemblor"},
                                          {"title", "•"}, {"showMenuOnLeftClick", false}})["rid"];
  // A copy of the icon's record, so it does not follow later setters and is read again after them.
  auto icon = *tray.icon("t");
  ASSERT_NE(icon.options.icon, nullptr);
  EXPECT_EQ(icon.options.icon->rgba, (std::vector<std::uint8_t>{9, 9, 9, 255}));
  ASSERT_TRUE(icon.options.menu);
  EXPECT_EQ(icon.options.menu->items[0].text, "显示面板");
  EXPECT_EQ(icon.options.tooltip, "Pemblor");
  EXPECT_EQ(icon.options.title, "•");
  EXPECT_FALSE(icon.options.show_menu_on_left_click);

  ok("plugin:tray|set_tooltip", {{"rid", rid}, {"tooltip", "Pemblor：有待处理消息"}});
  // Null clears the title, as it does the icon below; the record then holds no value for them.
  ok("plugin:tray|set_title", {{"rid", rid}, {"title", nullptr}});
  ok("plugin:tray|set_visible", {{"rid", rid}, {"visible", false}});
  ok("plugin:tray|set_icon", {{"rid", rid}, {"icon", nullptr}});
  // The key here is onLeft, whereas creation takes showMenuOnLeftClick for the same option.
  ok("plugin:tray|set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", true}});
  ok("plugin:tray|set_temp_dir_path", {{"rid", rid}, {"path", "/tmp/icons"}});
  // For this call and the next, success is all that is checked; no field of the record is compared
  // afterwards.
  ok("plugin:tray|set_icon_as_template", {{"rid", rid}, {"asTemplate", true}});
  ok("plugin:tray|set_visible_on_all_workspaces", {{"rid", rid}, {"visible", true}});
  icon = *tray.icon("t");
  EXPECT_EQ(icon.options.tooltip, "Pemblor：有待处理消息");
  EXPECT_FALSE(icon.options.title);
  EXPECT_FALSE(icon.visible);
  EXPECT_EQ(icon.options.icon, nullptr);
  EXPECT_TRUE(icon.options.show_menu_on_left_click);
  EXPECT_EQ(icon.options.icon_folder, "/tmp/icons");
}

TEST_F(TrayOpsTest, ItsMenuFollowsTheMenuResource) {
  const Json menu = ok("plugin:menu|new", {{"items", {{{"id", "dock"}, {"text", "隐藏程序坞图标"}}}}});
  const Json rid = ok("plugin:tray|new", {{"id", "t"}, {"menu", menu}})["rid"];
  // Changing the menu resource pushes the new content to the tray, both for edited text and for
  // added items, so no second set_menu is needed.
  ok("plugin:menu|set_text", {{"rid", menu}, {"id", "dock"}, {"text", "显示程序坞图标"}});
  EXPECT_EQ(tray.icon("t")->options.menu->items[0].text, "显示程序坞图标");
  ok("plugin:menu|append", {{"rid", menu}, {"items", {{{"id", "quit"}, {"text", "退出"}}}}});
  EXPECT_EQ(tray.icon("t")->options.menu->items.size(), 2u);

  const Json other = ok("plugin:menu|new");
  // From here the icon follows other. The next edit goes to the old menu and the icon's menu stays
  // empty, which shows that the old link is gone.
  ok("plugin:tray|set_menu", {{"rid", rid}, {"menu", other}});
  ok("plugin:menu|set_text", {{"rid", menu}, {"id", "quit"}, {"text", "退出 Pemblor"}});
  EXPECT_TRUE(tray.icon("t")->options.menu->items.empty());
  ok("plugin:tray|set_menu", {{"rid", rid}, {"menu", nullptr}});
  EXPECT_FALSE(tray.icon("t")->options.menu);
}

TEST_F(TrayOpsTest, RemovalByIdByCloseAndIconsMadeByTheNativeSide) {
  const Json rid = ok("plugin:tray|new", {{"id", "a"}})["rid"];
  // Closing the resource also takes the icon off the tray. Afterwards get_by_id answers null,
  // while a setter with the old number is refused.
  ok("plugin:resources|close", {{"rid", rid}});
  EXPECT_FALSE(tray.icon("a"));
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "a"}}), Json(nullptr));
  EXPECT_EQ(refused("plugin:tray|set_visible", {{"rid", rid}, {"visible", true}}), "资源不存在：" + rid.dump());

  ok("plugin:tray|new", {{"id", "b"}});
  ok("plugin:tray|remove_by_id", {{"id", "b"}});
  EXPECT_FALSE(tray.icon("b"));
  EXPECT_EQ(refused("plugin:tray|remove_by_id", {{"id", "b"}}), "托盘图标不存在：b");

  // An icon the native side built is found and given a rid.
  platform::TrayOptions native;
  native.id = "velmora-tray";
  ASSERT_OK(tray.create(native));
  const Json adopted = ok("plugin:tray|get_by_id", {{"id", "velmora-tray"}});
  ASSERT_TRUE(adopted.is_number());
  // The first look-up registers the icon and this one finds the same number, so repeating it adds
  // no second resource.
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "velmora-tray"}}), adopted);
  ok("plugin:tray|set_title", {{"rid", adopted}, {"title", "•"}});
  EXPECT_EQ(tray.icon("velmora-tray")->options.title, "•");
}

TEST_F(TrayOpsTest, RefusesWithATextAndLeavesNoHalfMadeIcon) {
  const Json menu = ok("plugin:menu|new");
  ok("plugin:tray|new", {{"id", "taken"}});
  struct Case {
    const char* command;
    Json args;
    std::string text;
  };
  // The 1000-character path is cut to 32 in the message. set_visible without visible is refused
  // for the missing argument although menu is not a tray icon, so arguments are read before the
  // kind of resource is checked.
  const Case cases[] = {
      {"plugin:tray|new", {{"id", "taken"}}, "托盘图标已存在：taken"},
      {"plugin:tray|new", {{"id", ""}}, "托盘图标 id 不能为空"},
      {"plugin:tray|new", {{"id", "n1"}, {"icon", menu}},
       "invalid args `icon` for command `plugin:tray|new`: 资源 " + menu.dump() + " 不是图像"},
      {"plugin:tray|new", {{"id", "n2"}, {"menu", 999}}, "资源不存在：999"},
      {"plugin:tray|new", {{"id", "n3"}, {"tempDirPath", "icons"}}, "临时目录必须是绝对路径：icons"},
      {"plugin:tray|new", {{"id", "n4"}, {"tempDirPath", std::string(1000, 'x')}},
       "临时目录必须是绝对路径：" + std::string(32, 'x') + "…"},
      {"plugin:tray|set_title", {{"rid", menu}, {"title", "x"}}, "资源 " + menu.dump() + " 不是托盘图标"},
      {"plugin:tray|set_visible", {{"rid", 999}, {"visible", true}}, "资源不存在：999"},
      {"plugin:tray|set_visible", {{"rid", menu}},
       "invalid args `visible` for command `plugin:tray|set_visible`: command plugin:tray|set_visible missing "
       "required key visible"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text) << c.command << " " << c.args.dump();
  // The refused calls must leave no icon behind; n4 is looked up further down, after a second
  // refusal.
  for (const char* id : {"n1", "n2", "n3"}) EXPECT_FALSE(tray.icon(id)) << id;

  // Makes the fake's create fail. Its text comes through unchanged, and the look-up that follows
  // finds nothing under n4.
  tray.fail("create", "无法创建托盘图标");
  EXPECT_EQ(refused("plugin:tray|new", {{"id", "n4"}}), "无法创建托盘图标");
  EXPECT_EQ(ok("plugin:tray|get_by_id", {{"id", "n4"}}), Json(nullptr));

  app.tray = nullptr;
  EXPECT_EQ(refused("plugin:tray|new"), "托盘服务不可用");
  // taken was created above, yet the missing service is what gets reported, not a null or a
  // number.
  EXPECT_EQ(refused("plugin:tray|get_by_id", {{"id", "taken"}}), "托盘服务不可用");
}

}  // namespace
}  // namespace velmora::bridge::testing
