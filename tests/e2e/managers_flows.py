"""End-to-end tests of the title bar's app menu, the tag manager and the theme switcher in the real
velmora, signed in on the development service: a tag is created, renamed and deleted; the dark theme
chosen in the theme pop-up is applied and is still in force after a restart, with the tags kept.
Each main state leaves a screenshot beside the test's program output."""

from panel_flows import FLUSH, TEXT_OF, press_keys, signed_in
from screenshots import save_screenshot
from sign_in_flows import DevService, check, click, expect_equal, type_into, wait_panel

ESCAPE = "\ue00c"
CARD = '.tag-card[aria-label="{}"]'

TAG_NAMES = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
return [...store.snapshot.tags].sort((a, b) => a.sortOrder - b.sortOrder).map((tag) => tag.name);
"""

THEME = "return document.documentElement.dataset.theme || null;"

OPEN_TEMPLATES = """
document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app').openGlobalOverlay('templates');
return true;
"""


def shown_tags(s):
    return s.execute("return [...document.querySelectorAll('.tag-name')].map((n) => n.textContent.trim());")


def create_tag(s, name):
    type_into(s, ".tag-create-input", name)
    click(s, ".tag-create-submit")
    s.wait_for(lambda: name in shown_tags(s), what=f"the new tag {name!r}")


def test_the_tag_manager_edits_tags_and_the_dark_theme_survives_a_restart(ctx):
    with DevService() as service:
        s = signed_in(ctx, service)
        s.wait_for(lambda: s.execute(TEXT_OF, ".board-empty-title") == "还没有待办", what="the empty board")
        click(s, '[data-action="open-app-menu"]')
        s.wait_for(lambda: s.find('[role="menu"][aria-label="应用菜单"]'), what="the app menu")
        save_screenshot(ctx, s, "1-app-menu")
        click(s, '[data-menu-action="tags"]')
        s.wait_for(lambda: s.execute(TEXT_OF, ".tag-empty") == "还没有标签。创建后可在待办右键菜单中使用。", what="the empty tag manager")

        create_tag(s, "工作")
        create_tag(s, "生活")
        expect_equal(s.execute(TAG_NAMES), ["生活", "工作"], "the tags in the store")
        save_screenshot(ctx, s, "2-two-tags")

        click(s, CARD.format("工作") + ' [data-action="rename"]')
        type_into(s, CARD.format("工作") + " .tag-rename-input", "项目")
        click(s, CARD.format("工作") + ' [data-action="save-name"]')
        s.wait_for(lambda: shown_tags(s) == ["生活", "项目"], what="the renamed tag")

        click(s, CARD.format("生活") + ' [data-action="delete"]')
        expect_equal(s.execute(TEXT_OF, CARD.format("生活") + " .manager-confirm-text"), "将从 0 项内容中解除，不删除待办或便签",
                     "the delete question")
        save_screenshot(ctx, s, "3-delete-question")
        click(s, CARD.format("生活") + ' [data-action="confirm-delete"]')
        s.wait_for(lambda: shown_tags(s) == ["项目"], what="the deleted tag gone")
        expect_equal(s.execute(TAG_NAMES), ["项目"], "the tags in the store")
        click(s, '.tag-manager .embedded-panel-page-close')
        s.wait_for(lambda: s.find(".tag-manager") is None, what="the tag manager closed")

        click(s, '[data-action="open-theme"]')
        s.wait_for(lambda: s.find('.theme-popup [data-theme-id="dark-heal"]'), what="the theme pop-up")
        save_screenshot(ctx, s, "4-theme-popup")
        click(s, '.theme-popup [data-theme-id="dark-heal"]')
        s.wait_for(lambda: s.execute(THEME) == "dark-heal", what='data-theme="dark-heal"')
        expect_equal(s.execute(TEXT_OF, ".theme-popup .toolbar-live"), "已切换为深色治愈", "the announcement")
        save_screenshot(ctx, s, "5-dark-theme-popup")
        press_keys(s, ESCAPE)
        s.wait_for(lambda: s.find(".theme-popup") is None, what="the pop-up closed by Escape")
        click(s, '[data-action="open-app-menu"]')
        click(s, '[data-menu-action="tags"]')
        s.wait_for(lambda: shown_tags(s) == ["项目"], what="the tag manager again")
        save_screenshot(ctx, s, "6-dark-tag-manager")
        # The template manager has no entry of its own in the title bar; its first form is looked at here.
        s.execute(OPEN_TEMPLATES)
        s.wait_for(lambda: s.execute(TEXT_OF, ".template-form-title") == "新建模板", what="the first template form")
        save_screenshot(ctx, s, "6b-dark-template-form")
        expect_equal(s.execute_async(FLUSH), {"ok": True}, "saving")

        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: s.execute(THEME) == "dark-heal", timeout=20, what='data-theme="dark-heal" after the restart')
        s.wait_for(lambda: s.execute(TAG_NAMES) == ["项目"], what="the tag after the restart")
        check(s.find('[data-action="open-theme"]') is not None, "the theme button after the restart")
        save_screenshot(ctx, s, "7-dark-after-restart")


TESTS = [
    test_the_tag_manager_edits_tags_and_the_dark_theme_survives_a_restart,
]
