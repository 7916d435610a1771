// Menu operations through the bridge: the model, positions, refusals, popups, installed menus and
// the choices that come back.
#include "desktop_fixture.hpp"

namespace velmora::bridge::testing {
namespace {

using MenuOpsTest = DesktopTest;

// Leaves several things out: the separator and the second nested item have no id, and recent has
// no kind but is a submenu because it has items.
const Json kFileMenu = Json::parse(R"([
  {"id": "new", "text": "新建", "accelerator": "CmdOrCtrl+N"},
  {"id": "pin", "kind": "check", "text": "置顶", "checked": true},
  {"kind": "separator"},
  {"id": "recent", "text": "最近", "items": [{"id": "r1", "text": "一"}, {"text": "二", "enabled": false}]}
])");

TEST_F(MenuOpsTest, DescribesTheItemsItWasGiven) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  ASSERT_TRUE(rid.is_number_unsigned());
  // Missing fields come back filled in: kind is normal, enabled is true, accelerator is null.
  // Generated ids follow the order of reading, item-1 for the separator and item-2 for the nested
  // entry. A separator carries id and kind alone, checked appears on the check item, and icon
  // tells whether there is a picture rather than giving its pixels.
  const Json expected = Json::parse(R"([
    {"id": "new", "kind": "normal", "text": "新建", "enabled": true, "accelerator": "CmdOrCtrl+N", "icon": false},
    {"id": "pin", "kind": "check", "text": "置顶", "enabled": true, "checked": true, "accelerator": null, "icon": false},
    {"id": "item-1", "kind": "separator"},
    {"id": "recent", "kind": "submenu", "text": "最近", "enabled": true, "accelerator": null, "icon": false, "items": [
      {"id": "r1", "kind": "normal", "text": "一", "enabled": true, "accelerator": null, "icon": false},
      {"id": "item-2", "kind": "normal", "text": "二", "enabled": false, "accelerator": null, "icon": false}]}
  ])");
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid}}), expected);
  // With parent the answer is the direct items of that submenu; the look-ups by id below need no
  // parent and reach into submenus.
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid}, {"parent", "recent"}}), expected[3]["items"]);
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", rid}, {"id", "item-2"}}), expected[3]["items"][1]);
  // An unknown id is null for get, whereas set_text and remove refuse it with a text.
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", rid}, {"id", "nothing"}}), Json(nullptr));
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", rid}, {"id", "r1"}}), "一");
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", rid}, {"id", "pin"}}), true);
  EXPECT_EQ(ok("plugin:menu|is_enabled", {{"rid", rid}, {"id", "item-2"}}), false);
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", ok("plugin:menu|new")}}), Json::array());
}

TEST_F(MenuOpsTest, ChangesItemsByIdAtAnyDepth) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  // r1 lies inside recent, yet its id alone finds it.
  ok("plugin:menu|set_text", {{"rid", rid}, {"id", "r1"}, {"text", "第一"}});
  ok("plugin:menu|set_enabled", {{"rid", rid}, {"id", "new"}, {"enabled", false}});
  ok("plugin:menu|set_checked", {{"rid", rid}, {"id", "pin"}, {"checked", false}});
  ok("plugin:menu|set_accelerator", {{"rid", rid}, {"id", "r1"}, {"accelerator", "Alt+1"}});
  ok("plugin:menu|set_accelerator", {{"rid", rid}, {"id", "new"}, {"accelerator", nullptr}});
  const Json items = ok("plugin:menu|items", {{"rid", rid}});
  EXPECT_EQ(items[3]["items"][0]["text"], "第一");
  EXPECT_EQ(items[3]["items"][0]["accelerator"], "Alt+1");
  EXPECT_EQ(items[0]["enabled"], false);
  EXPECT_EQ(items[0]["accelerator"], nullptr);
  EXPECT_EQ(items[1]["checked"], false);
}

TEST_F(MenuOpsTest, PlacesAndRemovesItemsByPosition) {
  const Json rid = ok("plugin:menu|new", {{"items", Json::parse(R"([{"id": "b"}, {"id": "sub", "items": []}])")}});
  // The innermost pair of braces makes a member, the next an object and the outer one the array
  // that items must be; with one pair fewer it is a map and is refused.
  ok("plugin:menu|append", {{"rid", rid}, {"items", {{{"id", "c"}}}}});
  ok("plugin:menu|prepend", {{"rid", rid}, {"items", {{{"id", "a"}}}}});
  // The list is a, b, sub, c by now; inserting at 1 puts both items before b in the order given,
  // which makes a, x, y, b, sub, c.
  ok("plugin:menu|insert", {{"rid", rid}, {"items", {{{"id", "x"}}, {{"id", "y"}}}}, {"position", 1}});
  ok("plugin:menu|append", {{"rid", rid}, {"parent", "sub"}, {"items", {{{"id", "s1"}}, {{"id", "s2"}}}}});
  ok("plugin:menu|insert", {{"rid", rid}, {"parent", "sub"}, {"items", {{{"id", "s0"}}}}, {"position", 0}});
  auto ids = [&](std::optional<std::string> parent) {
    Json args{{"rid", rid}};
    if (parent) args["parent"] = *parent;
    std::vector<std::string> out;
    for (const auto& item : ok("plugin:menu|items", args)) out.push_back(item["id"]);
    return out;
  };
  EXPECT_EQ(ids(std::nullopt), (std::vector<std::string>{"a", "x", "y", "b", "sub", "c"}));
  EXPECT_EQ(ids("sub"), (std::vector<std::string>{"s0", "s1", "s2"}));

  // Removes x, after which y moves up to position 1. In sub, position 2 is s2. The two removals by
  // id then take s0 from the submenu and c from the top level without naming a parent.
  ok("plugin:menu|remove_at", {{"rid", rid}, {"position", 1}});
  ok("plugin:menu|remove_at", {{"rid", rid}, {"parent", "sub"}, {"position", 2}});
  ok("plugin:menu|remove", {{"rid", rid}, {"id", "s0"}});
  ok("plugin:menu|remove", {{"rid", rid}, {"id", "c"}});
  EXPECT_EQ(ids(std::nullopt), (std::vector<std::string>{"a", "y", "b", "sub"}));
  EXPECT_EQ(ids("sub"), (std::vector<std::string>{"s1"}));
  // An id freed by a removal can be used again.
  ok("plugin:menu|append", {{"rid", rid}, {"items", {{{"id", "c"}}}}});
}

TEST_F(MenuOpsTest, RefusesWithATextAndChangesNothing) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  const Json image = ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  const Json closed = ok("plugin:menu|new");
  ok("plugin:resources|close", {{"rid", closed}});
  // Each pass wraps the last result in a new submenu, so the innermost of the 20 levels is empty
  // and the nesting is deeper than the parser accepts.
  Json deep = Json::array();
  for (int i = 0; i < 20; ++i) deep = Json::array({{{"kind", "submenu"}, {"items", deep}}});

  struct Case {
    const char* command;
    Json args;
    std::string text;
  };
  // Ids are unique over the whole tree: r1 clashes although it sits in recent, and two new items
  // may not share z. Positions are checked against the list addressed: the top level has four
  // items, so insert fails at 5 and remove_at at 4, while recent has two and fails at 2. The
  // 1000-character id is cut to 32 in the text. Arguments that cannot be read get a prefix naming
  // argument and command; refusals by the menu itself come without it.
  const Case cases[] = {
      {"plugin:menu|text", {{"rid", 999}, {"id", "new"}}, "资源不存在：999"},
      {"plugin:menu|text", {{"rid", closed}, {"id", "new"}}, "资源不存在：" + closed.dump()},
      {"plugin:menu|text", {{"rid", image}, {"id", "new"}}, "资源 " + image.dump() + " 不是菜单"},
      {"plugin:menu|set_text", {{"rid", rid}, {"id", "nope"}, {"text", "x"}}, "菜单项不存在：nope"},
      {"plugin:menu|remove", {{"rid", rid}, {"id", "nope"}}, "菜单项不存在：nope"},
      {"plugin:menu|remove", {{"rid", rid}, {"id", std::string(1000, 'z')}}, "菜单项不存在：" + std::string(32, 'z') + "…"},
      {"plugin:menu|is_checked", {{"rid", rid}, {"id", "new"}}, "菜单项不是勾选项：new"},
      {"plugin:menu|set_checked", {{"rid", rid}, {"id", "new"}, {"checked", true}}, "菜单项不是勾选项：new"},
      {"plugin:menu|append", {{"rid", rid}, {"items", {{{"id", "r1"}}}}}, "菜单项 id 重复：r1"},
      {"plugin:menu|append", {{"rid", rid}, {"items", {{{"id", "z"}}, {{"id", "z"}}}}}, "菜单项 id 重复：z"},
      {"plugin:menu|append", {{"rid", rid}, {"parent", "new"}, {"items", Json::array()}}, "菜单项不是子菜单：new"},
      {"plugin:menu|insert", {{"rid", rid}, {"items", Json::array()}, {"position", 5}}, "菜单位置超出范围：5"},
      {"plugin:menu|remove_at", {{"rid", rid}, {"position", 4}}, "菜单位置超出范围：4"},
      {"plugin:menu|remove_at", {{"rid", rid}, {"parent", "recent"}, {"position", 2}}, "菜单位置超出范围：2"},
      {"plugin:menu|set_accelerator", {{"rid", rid}, {"id", "new"}, {"accelerator", "Cmd+"}}, "无效的快捷键：Cmd+"},
      {"plugin:menu|new", {{"items", deep}}, "invalid args `items` for command `plugin:menu|new`: 子菜单层级过深"},
      {"plugin:menu|new", {{"items", {{{"kind", "radio"}}}}},
       "invalid args `items` for command `plugin:menu|new`: invalid value: string \"radio\", expected one of "
       "`normal`, `check`, `separator`, `submenu`"},
      {"plugin:menu|new", {{"items", {{{"text", 5}}}}},
       "invalid args `items` for command `plugin:menu|new`: field `text`: invalid type: integer `5`, expected a string"},
      {"plugin:menu|append", {{"rid", rid}, {"items", {{"id", "a"}}}},
       "invalid args `items` for command `plugin:menu|append`: invalid type: map, expected a sequence"},
      {"plugin:menu|append", {{"rid", rid}, {"items", {{{"icon", 999}}}}},
       "invalid args `items` for command `plugin:menu|append`: 资源不存在：999"},
      {"plugin:menu|set_icon", {{"rid", rid}, {"id", "new"}, {"icon", rid}},
       "invalid args `icon` for command `plugin:menu|set_icon`: 资源 " + rid.dump() + " 不是图像"},
      {"plugin:menu|text", {{"rid", rid}}, "invalid args `id` for command `plugin:menu|text`: command plugin:menu|text missing required key id"},
      {"plugin:menu|text", {{"rid", "1"}, {"id", "new"}},
       "invalid args `rid` for command `plugin:menu|text`: invalid type: string \"1\", expected u32"},
  };
  // Taken before the refusals so that the comparison after them also catches a call that failed
  // halfway, such as the append with z twice.
  const Json before = ok("plugin:menu|items", {{"rid", rid}});
  for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text) << c.command << " " << c.args.dump();
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid}}), before);
}

TEST_F(MenuOpsTest, ItemIconsComeFromImages) {
  const Json image = ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
  const Json rid = ok("plugin:menu|new", {{"items", {{{"id", "a"}, {"icon", image}}, {{"id", "b"}}}}});
  ok("plugin:menu|set_icon", {{"rid", rid}, {"id", "b"}, {"icon", image}});
  // The menu holds its own copy: closing the image leaves the icons.
  ok("plugin:resources|close", {{"rid", image}});
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", rid}, {"id", "b"}})["icon"], true);
  ok("plugin:menu|set_icon", {{"rid", rid}, {"id", "a"}, {"icon", nullptr}});
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", rid}, {"id", "a"}})["icon"], false);
}

TEST_F(MenuOpsTest, PopsUpOverTheCallerOrTheNamedWindow) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  // Without a label the menu opens over the calling window, named by the last argument of ok.
  ok("plugin:menu|popup", {{"rid", rid}}, "settings");
  // The label wins over the caller, and the position is handed on with its fraction.
  ok("plugin:menu|popup", {{"rid", rid}, {"label", "main"}, {"position", {{"x", 10}, {"y", 20.5}}}}, "settings");
  EXPECT_EQ(refused("plugin:menu|popup", {{"rid", rid}, {"label", "gone"}}), "窗口不存在：gone");
  const auto popups = menus.popups();
  // Two, not three: the refused popup on gone left no record. Later lines index the list, so a
  // wrong count must stop the test.
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].label, "settings");
  EXPECT_FALSE(popups[0].at);
  EXPECT_EQ(popups[0].menu.items.size(), 4u);
  EXPECT_EQ(popups[1].label, "main");
  ASSERT_TRUE(popups[1].at);
  EXPECT_EQ(popups[1].at->y, 20.5);
  // A window the capability does not grant cannot use menus at all.
  EXPECT_EQ(refused("plugin:menu|popup", {{"rid", rid}}, "helper"), "Command plugin:menu|popup not allowed by ACL");
}

TEST_F(MenuOpsTest, InstalledMenusFollowTheirChanges) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  ok("plugin:menu|set_as_app_menu", {{"rid", rid}});
  ok("plugin:menu|set_as_window_menu", {{"rid", rid}}, "settings");
  // Changing the resource also updates the copies already installed for the app and for settings;
  // no second set_as call is needed.
  ok("plugin:menu|set_text", {{"rid", rid}, {"id", "new"}, {"text", "新建待办"}});
  ASSERT_TRUE(menus.app_menu());
  EXPECT_EQ(menus.app_menu()->items[0].text, "新建待办");
  ASSERT_TRUE(menus.window_menu("settings"));
  EXPECT_EQ(menus.window_menu("settings")->items[0].text, "新建待办");
  // Both take the id of a submenu within the menu; pin exists but is a check item and is refused.
  ok("plugin:menu|set_as_windows_menu", {{"rid", rid}, {"id", "recent"}});
  ok("plugin:menu|set_as_help_menu", {{"rid", rid}, {"id", "recent"}});
  EXPECT_EQ(refused("plugin:menu|set_as_help_menu", {{"rid", rid}, {"id", "pin"}}), "菜单项不是子菜单：pin");
  EXPECT_EQ(refused("plugin:menu|set_as_window_menu", {{"rid", rid}, {"label", "gone"}}), "窗口不存在：gone");

  // After close the installed copy stays as it was.
  ok("plugin:resources|close", {{"rid", rid}});
  EXPECT_EQ(menus.app_menu()->items.size(), 4u);
  // Makes the fake's set_app_menu fail with this text, which the operation must pass on unchanged.
  menus.fail("set_app_menu", "boom");
  EXPECT_EQ(refused("plugin:menu|set_as_app_menu", {{"rid", ok("plugin:menu|new")}}), "boom");
}

TEST_F(MenuOpsTest, ChoicesReachThePagesAndCheckStates) {
  const Json rid = ok("plugin:menu|new", {{"items", kFileMenu}});
  std::vector<std::string> heard;
  menus.add_listener([&heard](const platform::MenuActivation& a) { heard.push_back(a.id); });
  ok("plugin:menu|is_checked", {{"rid", rid}, {"id", "pin"}});  // the table exists before the choice
  menus.choose("new");
  // The second argument is the state after the choice. pin starts checked, so the false read at
  // the end shows that this choice was written back to the resource.
  menus.choose("pin", false);
  const auto events = shell.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, "menu-event");
  EXPECT_FALSE(events[0].target);
  EXPECT_EQ(events[0].payload, "new");
  EXPECT_EQ(events[1].payload, "pin");
  EXPECT_EQ(heard, (std::vector<std::string>{"new", "pin"}));
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", rid}, {"id", "pin"}}), false);
}

TEST_F(MenuOpsTest, TheDefaultMenuHasHideAndMinimizeWhereTheDesktopCodeExpectsThem) {
  const Json rid = ok("plugin:menu|create_default");
  const Json top = ok("plugin:menu|items", {{"rid", rid}});
  ASSERT_EQ(top[0]["kind"], "submenu");
  // The replacement below addresses hide by number, so a default entry added or removed before it
  // would make the wrong item go.
  EXPECT_EQ(top[0]["items"][4]["id"], "hide");
  EXPECT_EQ(top[0]["items"][4]["accelerator"], "Cmd+H");
  EXPECT_EQ(top[0]["items"].back()["text"], "退出 Pemblor");
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid}, {"parent", "window-menu"}})[0]["id"], "minimize");
  // The replacements made at start-up work on it.
  ok("plugin:menu|remove_at", {{"rid", rid}, {"parent", "app-menu"}, {"position", 4}});
  // After the removal, position 4 is the gap left by hide, so the replacement takes its place and
  // its Cmd+H.
  ok("plugin:menu|insert", {{"rid", rid}, {"parent", "app-menu"}, {"position", 4},
                            {"items", {{{"id", "mac-collapse"}, {"text", "收起Pemblor"}, {"accelerator", "Cmd+H"}}}}});
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid}, {"parent", "app-menu"}})[4]["id"], "mac-collapse");
}

TEST_F(MenuOpsTest, WithoutServicesOrStatesTheCallFailsWithAText) {
  const Json rid = ok("plugin:menu|new");
  // call copies app into each invocation, so clearing a pointer affects the calls that follow. The
  // menu is made beforehand so that the refusals come from the missing service, not from an
  // unknown number.
  app.menus = nullptr;
  EXPECT_EQ(refused("plugin:menu|popup", {{"rid", rid}}), "菜单服务不可用");
  EXPECT_EQ(refused("plugin:menu|set_as_app_menu", {{"rid", rid}}), "菜单服务不可用");
  app.states = nullptr;
  EXPECT_EQ(refused("plugin:menu|new"), "资源表不可用");
}

}  // namespace
}  // namespace velmora::bridge::testing
