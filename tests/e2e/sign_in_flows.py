"""End-to-end tests of signing in, in the real velmora against the development service: an SMS code
opens the panel and the data space and survives a restart; signing out, registering with a password
and signing in with "记住密码" fills the form again after a restart; a wrong code is shown under the
code field. Each step leaves a screenshot beside the test's program output."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "devservice"))
from devservice_client import DevService  # noqa: E402
from screenshots import save_screenshot  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

INVOKE = """
const done = arguments[arguments.length - 1];
window.__velmora.invoke(arguments[0], arguments[1]).then(
  (value) => done({ok: value}), (error) => done({error: error}));
"""

# The account-session store as the page's Pinia exposes it on the mount element.
ACCOUNT_SCOPE = """
const store = document.getElementById('app').__vue_app__.config.globalProperties.$pinia._s.get('account-session');
return store ? store.accountDataScope : null;
"""

VALUE_OF = "const el = document.querySelector(arguments[0]); return el ? (el.type === 'checkbox' ? el.checked : el.value) : null;"
TEXT_OF = "const el = document.querySelector(arguments[0]); return el ? el.textContent.trim() : null;"

PHONE = "13800000000"
NEW_PHONE = "13900000001"
PASSWORD = "Pemblor2026"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def expect_equal(actual, expected, what):
    check(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


# --- fixture ----------------------------------------------------------------------------------------

def point_at(ctx, service):
    """Makes the test's velmora talk to `service` and keep its secrets in a private keyring."""
    ctx.env.env.update({"VELMORA_SERVICE_API_HOST": f"127.0.0.1:{service.port}",
                        "VELMORA_SERVICE_CA_BUNDLE": service.ca_bundle})
    ctx.use_private_keyring()


def element(s, css, what=None):
    return s.wait_for(lambda: s.find(css), timeout=20, what=what or css)[ELEMENT]


def click(s, css):
    s.post(f"/element/{element(s, css)}/click")


def type_into(s, css, text):
    """Types as a user does: the field is cleared, then each key goes through the real input path."""
    field = element(s, css)
    s.post(f"/element/{field}/clear")
    s.post(f"/element/{field}/value", {"text": text})


def wait_sign_in_screen(s):
    element(s, '[data-phase="signed-out"] .login-screen', "the sign-in screen")


# A new account's panel opens with the onboarding card over it, in the same paint as the panel.
SKIP_ONBOARDING = """
const skip = document.querySelector('[data-action="onboarding-skip"]');
if (skip) skip.click();
return !!skip;
"""


def skip_onboarding(s):
    """Puts the onboarding card away as a user does with "跳过", for tests about other things."""
    if s.execute(SKIP_ONBOARDING):
        s.wait_for(lambda: s.find(".onboarding-backdrop") is None, what="the onboarding card to go")


def wait_panel(s, keep_onboarding=False):
    """Waits for the panel; a new account's onboarding card over it is put away unless kept."""
    element(s, '[data-panel="shell"]', "the panel after signing in")
    if not keep_onboarding:
        skip_onboarding(s)


def sent_code(s, service, phone):
    """Presses "获取验证码" and answers the code the service sent."""
    click(s, '[data-action="send-code"]')
    code = None

    def arrived():
        nonlocal code
        try:
            code = service.sms_code(phone)
        except RuntimeError:
            return False
        return True

    s.wait_for(arrived, timeout=20, what=f"the SMS code for {phone}")
    s.wait_for(lambda: s.execute(TEXT_OF, '[data-action="send-code"]').endswith("s"), what="the code button's countdown")
    return code


def sign_in_by_code(ctx, s, service, phone, keep_onboarding=False):
    wait_sign_in_screen(s)
    click(s, '[data-mode="sms"]')
    type_into(s, '[data-field="phone"]', phone)
    code = sent_code(s, service, phone)
    type_into(s, '[data-field="code"]', code)
    click(s, '[data-action="submit"]')
    wait_panel(s, keep_onboarding)


def sign_out_from_menu(s):
    click(s, ".account-menu-trigger")
    click(s, ".account-menu-sign-out")
    wait_sign_in_screen(s)


# --- tests ------------------------------------------------------------------------------------------

def test_an_sms_code_signs_in_and_the_sign_in_survives_a_restart(ctx):
    with DevService() as service:
        point_at(ctx, service)
        s = ctx.start_session()
        wait_sign_in_screen(s)
        save_screenshot(ctx, s, "1-sign-in-screen")
        click(s, '[data-mode="sms"]')
        type_into(s, '[data-field="phone"]', PHONE)
        code = sent_code(s, service, PHONE)
        type_into(s, '[data-field="code"]', code)
        save_screenshot(ctx, s, "2-code-filled")
        click(s, '[data-action="submit"]')
        wait_panel(s)
        save_screenshot(ctx, s, "3-panel")

        account = s.execute(ACCOUNT_SCOPE)
        check(account not in (None, "", "signed-out"), f"the page's account after signing in: {account!r}")
        # The mounted space is named by the account's profile id.
        space = s.execute_async(INVOKE, "account_data_scope", {}).get("ok")
        check(isinstance(space, str) and space != "", f"no data space is mounted ({space!r})")

        s = ctx.restart_session()
        wait_panel(s)
        save_screenshot(ctx, s, "4-panel-after-restart")
        expect_equal(s.execute(ACCOUNT_SCOPE), account, "the account after the restart")
        expect_equal(s.execute_async(INVOKE, "account_data_scope", {}), {"ok": space}, "the data space after the restart")


def test_a_password_registered_and_remembered_fills_the_form_after_a_restart(ctx):
    with DevService() as service:
        point_at(ctx, service)
        s = ctx.start_session()
        sign_in_by_code(ctx, s, service, PHONE)
        sign_out_from_menu(s)
        save_screenshot(ctx, s, "1-signed-out")

        click(s, '[data-action="register"]')
        type_into(s, '[data-field="phone"]', NEW_PHONE)
        code = sent_code(s, service, NEW_PHONE)
        type_into(s, '[data-field="code"]', code)
        type_into(s, '[data-field="password"]', PASSWORD)
        type_into(s, '[data-field="confirm"]', PASSWORD)
        save_screenshot(ctx, s, "2-registration")
        click(s, '[data-action="submit"]')
        wait_panel(s)
        sign_out_from_menu(s)

        # The password form opens on the last number; registering kept no password for it.
        expect_equal(s.execute(VALUE_OF, '[data-field="phone"]'), NEW_PHONE, "the phone after signing out")
        expect_equal(s.execute(VALUE_OF, '[data-field="password"]'), "", "the password after registering")
        type_into(s, '[data-field="password"]', PASSWORD)
        click(s, '[data-field="remember-password"]')
        save_screenshot(ctx, s, "3-password-sign-in")
        click(s, '[data-action="submit"]')
        wait_panel(s)

        # Without "自动登录" the session ends with the program; the form is filled again.
        s = ctx.restart_session()
        wait_sign_in_screen(s)
        s.wait_for(lambda: s.execute(VALUE_OF, '[data-field="password"]') == PASSWORD, what="the remembered password")
        expect_equal(s.execute(VALUE_OF, '[data-field="phone"]'), NEW_PHONE, "the remembered phone")
        expect_equal(s.execute(VALUE_OF, '[data-field="remember-password"]'), True, '"记住密码"')
        expect_equal(s.execute(VALUE_OF, '[data-field="auto-login"]'), False, '"自动登录"')
        save_screenshot(ctx, s, "4-filled-after-restart")


def test_a_wrong_code_is_shown_under_the_code_field(ctx):
    with DevService() as service:
        point_at(ctx, service)
        s = ctx.start_session()
        wait_sign_in_screen(s)
        click(s, '[data-mode="sms"]')
        type_into(s, '[data-field="phone"]', PHONE)
        code = sent_code(s, service, PHONE)
        wrong = str((int(code) + 1) % 1_000_000).zfill(len(code))
        type_into(s, '[data-field="code"]', wrong)
        click(s, '[data-action="submit"]')
        s.wait_for(lambda: s.find('[data-for="code"]'), what="the error under the code field")
        expect_equal(s.execute(TEXT_OF, '[data-for="code"]'), "验证码错误，请重新输入", "the text under the code field")
        check(s.find(".login-banner") is None, "a wrong code also showed the banner")
        check(s.find('[data-panel="shell"]') is None, "a wrong code opened the panel")
        save_screenshot(ctx, s, "1-wrong-code")


TESTS = [
    test_an_sms_code_signs_in_and_the_sign_in_survives_a_restart,
    test_a_password_registered_and_remembered_fills_the_form_after_a_restart,
    test_a_wrong_code_is_shown_under_the_code_field,
]
