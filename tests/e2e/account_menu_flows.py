"""End-to-end tests of the account menu in the real velmora against the development service: the
nickname is edited by a double click, saved to the service and read back from it after a restart;
"退出登录" brings the sign-in screen back and forgets the kept session."""

from screenshots import save_screenshot
from sign_in_flows import (INVOKE, PHONE, TEXT_OF, DevService, click, element, expect_equal, point_at,
                           sign_in_by_code, type_into, wait_panel, wait_sign_in_screen)

ENTER = "\ue007"
NICKNAME = "小满"

FORGET_LOCAL_NICKNAMES = """
Object.keys(localStorage).filter((key) => key.startsWith('pemblor-nickname:')).forEach((key) => localStorage.removeItem(key));
return true;
"""

DOUBLE_CLICK = "arguments[0].dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return true;"


def open_menu(s):
    click(s, ".account-menu-trigger")
    element(s, ".account-menu-popover", "the open account menu")


def test_the_account_menu_edits_the_nickname_and_signs_out(ctx):
    # The test signs in a second time by code, right after the page did, to read the service's record.
    with DevService(sms_cooldown=1) as service:
        point_at(ctx, service)
        s = ctx.start_session()
        sign_in_by_code(ctx, s, service, PHONE)
        open_menu(s)
        expect_equal(s.execute(TEXT_OF, ".account-nickname"), "手机用户", "the name before any nickname")
        expect_equal(s.execute(TEXT_OF, ".account-identifier"), PHONE[:3] + "****" + PHONE[7:], "the masked phone")

        s.execute(DOUBLE_CLICK, {"element-6066-11e4-a52e-4f735466cecf": element(s, ".account-nickname")})
        type_into(s, ".account-nickname-input", NICKNAME + ENTER)
        s.wait_for(lambda: s.execute(TEXT_OF, ".account-nickname") == NICKNAME, what="the saved nickname in the menu")
        save_screenshot(ctx, s, "1-nickname-saved")
        # Without the local copy, the nickname after a restart can only come from the service's profile.
        s.execute(FORGET_LOCAL_NICKNAMES)
        s = ctx.restart_session()
        wait_panel(s)
        s.wait_for(lambda: s.execute(TEXT_OF, ".account-menu-name") == NICKNAME, what="the nickname after a restart")

        open_menu(s)
        click(s, ".account-menu-sign-out")
        wait_sign_in_screen(s)
        save_screenshot(ctx, s, "2-signed-out")
        expect_equal(s.execute_async(INVOKE, "secure_load_account_session", {}), {"ok": None},
                     "the kept session after signing out")


TESTS = [test_the_account_menu_edits_the_nickname_and_signs_out]
