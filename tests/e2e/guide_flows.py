"""End-to-end test of the in-app help in the real velmora, signed in on the development service: a new
account gets the onboarding card, its guide step opens the usage guide, and Ctrl+F finds a word in
the guide. Each main state leaves a screenshot beside the test's program output."""

import re

from panel_flows import press_keys
from screenshots import save_screenshot
from sign_in_flows import PHONE, TEXT_OF, DevService, check, click, element, expect_equal, point_at, sign_in_by_code

CONTROL = "\ue009"
ESCAPE = "\ue00c"

HELP_STATE = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('app');
return {completed: store.snapshot.settings.onboardingCompleted, introSeen: localStorage.getItem('pemblor-usage-guide-intro-v1')};
"""

# Whether the engine marks the matches: the current one is a named CSS highlight.
CURRENT_MARKED = "return typeof CSS !== 'undefined' && !!CSS.highlights && CSS.highlights.has('note-find-current');"


def press_chord(s, modifier, key):
    s.post("/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": modifier}, {"type": "keyDown", "value": key},
        {"type": "keyUp", "value": key}, {"type": "keyUp", "value": modifier}]}]})


def test_a_new_account_is_onboarded_and_finds_a_word_in_the_usage_guide(ctx):
    with DevService() as service:
        point_at(ctx, service)
        s = ctx.start_session()
        sign_in_by_code(ctx, s, service, PHONE, keep_onboarding=True)

        element(s, ".onboarding-card", "the onboarding card")
        expect_equal(s.execute(TEXT_OF, ".onboarding-title"), "选择面板的贴边方式", "the first step")
        expect_equal(s.execute("return document.querySelector('.onboarding-dots').getAttribute('aria-label');"),
                     "引导第 1 步，共 4 步", "the dots")
        save_screenshot(ctx, s, "1-onboarding")
        click(s, ".onboarding-next")
        click(s, ".onboarding-next")
        s.wait_for(lambda: s.execute(TEXT_OF, ".onboarding-title") == "随时查看使用说明", what="the guide step")

        click(s, '[data-action="onboarding-guide"]')
        element(s, ".usage-guide-page", "the usage guide")
        check(s.find(".onboarding-backdrop") is None, "the card closed when the guide opened")
        expect_equal(s.execute(TEXT_OF, ".usage-guide-title"), "Pemblor使用说明", "the guide's title")
        expect_equal(len(s.execute("return [...document.querySelectorAll('.usage-guide-chapter-title')].map((h) => h.textContent);")),
                     11, "the chapters")
        expect_equal(s.execute(HELP_STATE), {"completed": True, "introSeen": "1"}, "the onboarding finished")
        save_screenshot(ctx, s, "2-usage-guide")

        press_chord(s, CONTROL, "f")
        field = element(s, ".usage-guide-page .note-find-input", "the find bar")
        s.post(f"/element/{field}/value", {"text": "页签"})
        s.wait_for(lambda: re.fullmatch(r"1/[1-9]\d*", s.execute(TEXT_OF, ".note-find-count") or ""),
                   what="the first of the matches")
        check(s.execute(CURRENT_MARKED), "the current match is marked")
        save_screenshot(ctx, s, "3-find")

        press_keys(s, ESCAPE)
        s.wait_for(lambda: s.find(".note-find") is None, what="the find bar to close")
        check(s.find(".usage-guide-page") is not None, "Escape closed only the find bar")
        press_keys(s, ESCAPE)
        s.wait_for(lambda: s.find(".usage-guide-page") is None, what="the guide to close")
        element(s, ".todo-board", "the board again")


TESTS = [test_a_new_account_is_onboarded_and_finds_a_word_in_the_usage_guide]
