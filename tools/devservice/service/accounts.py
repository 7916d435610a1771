"""Sign-in, tokens, profile, phone and password changes, closure, usage and login diagnostics."""
import re
import secrets
import sys
import threading
import time

from .api import CODE, ApiError, invalid_input, mask_phone, new_id, now_rfc3339, valid_password
from .state import hash_password, password_matches, token_digest

CODE_LIFETIME = 300
CHALLENGE = re.compile(r"[0-9a-f]{32}")
CONTROL_CHARS = re.compile(r"[\x00-\x1f\x7f-\x9f]")


def unauthorized():
    return ApiError(401, "UNAUTHORIZED", "登录状态已失效，请重新登录")


class Accounts:
    def __init__(self, state, sms_cooldown, access_ttl, console=sys.stdout):
        self.state, self.sms_cooldown, self.access_ttl, self.console = state, sms_cooldown, access_ttl, console
        self.lock = threading.Lock()
        self.codes = {}          # (purpose, key) -> {"code", "expires"}
        self.cooldowns = {}      # (purpose, key) -> monotonic end
        self.last_codes = {}     # phone -> last code sent to it (read by the control path)
        self.access = {}         # access token -> {"userId", "refresh", "expires"}
        self.challenges = {}     # challenge -> {"userId", "code", "expires"}

    def reset(self):
        with self.lock:
            for table in (self.codes, self.cooldowns, self.last_codes, self.access, self.challenges):
                table.clear()

    def expire_access_tokens(self):
        with self.lock:
            self.access.clear()

    def last_code(self, phone):
        with self.lock:
            return self.last_codes.get(phone)

    # ---- SMS codes ----

    def _send_code(self, purpose, key, phone):
        with self.lock:
            now = time.monotonic()
            until = self.cooldowns.get((purpose, key), 0)
            if until > now:
                raise ApiError(429, "RATE_LIMITED", "验证码发送过于频繁，请稍后再试", max(1, int(until - now + 0.999)))
            code = f"{secrets.randbelow(1_000_000):06d}"
            self.codes[(purpose, key)] = {"code": code, "expires": now + CODE_LIFETIME}
            self.cooldowns[(purpose, key)] = now + self.sms_cooldown
            self.last_codes[phone] = code
        # The one secret this service prints on purpose: it stands in for the SMS.
        print(f"devservice: SMS to {phone} ({purpose}): code {code}", file=self.console, flush=True)
        return {"sent": True, "retryAfterSeconds": self.sms_cooldown}

    def _take_code(self, purpose, key, code):
        if not isinstance(code, str) or not CODE.fullmatch(code):
            raise ApiError(400, "INVALID_CODE_FORMAT", "验证码格式不正确")
        with self.lock:
            entry = self.codes.get((purpose, key))
            if entry is None or entry["code"] != code:
                raise ApiError(400, "INVALID_CODE", "验证码错误，请重新输入")
            del self.codes[(purpose, key)]
            if entry["expires"] < time.monotonic():
                raise ApiError(400, "CODE_EXPIRED", "验证码已过期，请重新获取")

    # ---- sessions ----

    def _issue(self, user_id, refresh=None):
        """New tokens for the account; the refresh token replaces `refresh` when given."""
        data = self.state.data
        if refresh:
            data["refreshTokens"].pop(token_digest(refresh), None)
        refresh_token = "rt_" + secrets.token_urlsafe(32)
        access_token = "at_" + secrets.token_urlsafe(32)
        data["refreshTokens"][token_digest(refresh_token)] = {"userId": user_id, "createdAt": now_rfc3339()}
        self.state.save()
        with self.lock:
            self.access[access_token] = {"userId": user_id, "refresh": token_digest(refresh_token),
                                         "expires": time.monotonic() + self.access_ttl}
        return {"accessToken": access_token, "refreshToken": refresh_token, "expiresIn": self.access_ttl}

    def _session(self, user_id):
        account = self.state.data["accounts"][user_id]
        return {"userId": user_id, "phone": mask_phone(account["phone"]), "serverTime": now_rfc3339()}

    def _login(self, user_id):
        session = self._session(user_id)
        session.update(self._issue(user_id))
        return session

    def _account_for_phone(self, phone, create=False):
        data = self.state.data
        user_id = data["phones"].get(phone)
        if user_id is None and create:
            user_id = new_id("user-")
            data["accounts"][user_id] = {"phone": phone, "password": None, "nickname": "", "createdAt": now_rfc3339()}
            data["phones"][phone] = user_id
        return user_id

    def authenticate(self, request):
        header = request.headers.get("Authorization") or ""
        if not header.startswith("Bearer "):
            raise unauthorized()
        with self.lock:
            entry = self.access.get(header[len("Bearer "):])
            if entry is None or entry["expires"] < time.monotonic():
                raise unauthorized()
            user_id = entry["userId"]
        if user_id not in self.state.data["accounts"]:
            raise unauthorized()
        request.user_id = user_id
        request.refresh_digest = entry["refresh"]

    def _drop_tokens(self, user_id, keep_refresh=None):
        tokens = self.state.data["refreshTokens"]
        for digest in [d for d, t in tokens.items() if t["userId"] == user_id and d != keep_refresh]:
            del tokens[digest]
        with self.lock:
            for token in [t for t, e in self.access.items() if e["userId"] == user_id and e["refresh"] != keep_refresh]:
                del self.access[token]

    # ---- routes (called with the state's condition held) ----

    def sms_send(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        return self._send_code("login", phone, phone)

    def sms_verify(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        self._take_code("login", phone, body.get("code"))
        user_id = self._account_for_phone(phone, create=True)
        return self._login(user_id)

    def password_set(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        purpose, password = body.get("purpose"), body.get("password")
        if purpose not in ("register", "forgot"):
            raise invalid_input("purpose 应为 register 或 forgot")
        if not valid_password(password):
            raise ApiError(400, "INVALID_PASSWORD_FORMAT", "密码需为 8–16 个字符且不能包含空格")
        user_id = self._account_for_phone(phone)
        if purpose == "register" and user_id and self.state.data["accounts"][user_id]["password"]:
            raise ApiError(409, "ACCOUNT_EXISTS", "该手机号已注册")
        if purpose == "forgot" and not user_id:
            raise ApiError(404, "ACCOUNT_NOT_REGISTERED", "该手机号尚未注册")
        self._take_code("login", phone, body.get("code"))
        user_id = self._account_for_phone(phone, create=True)
        self.state.data["accounts"][user_id]["password"] = hash_password(password)
        if purpose == "forgot":
            self._drop_tokens(user_id)
        return self._login(user_id)

    def password_login(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        password = request.text(body, "password")
        user_id = self._account_for_phone(phone)
        if not user_id or not self.state.data["accounts"][user_id]["password"]:
            raise ApiError(404, "ACCOUNT_NOT_REGISTERED", "该手机号尚未注册")
        if not password_matches(self.state.data["accounts"][user_id]["password"], password):
            raise ApiError(400, "INVALID_CREDENTIALS", "密码错误，请重新输入")
        return self._login(user_id)

    def token_refresh(self, request):
        refresh = request.text(request.json(), "refreshToken")
        entry = self.state.data["refreshTokens"].get(token_digest(refresh))
        if entry is None or entry["userId"] not in self.state.data["accounts"]:
            raise ApiError(401, "INVALID_REFRESH_TOKEN", "登录状态已失效，请重新登录")
        tokens = self._issue(entry["userId"], refresh)
        return {"userId": entry["userId"], **tokens, "serverTime": now_rfc3339()}

    def logout(self, request):
        refresh = request.text(request.json(), "refreshToken")
        digest = token_digest(refresh)
        if self.state.data["refreshTokens"].pop(digest, None) is not None:
            self.state.save()
        with self.lock:
            for token in [t for t, e in self.access.items() if e["refresh"] == digest]:
                del self.access[token]
        return {"loggedOut": True}

    def session(self, request):
        return self._session(request.user_id)

    def profile_get(self, request):
        return {"userId": request.user_id, "nickname": self.state.data["accounts"][request.user_id]["nickname"]}

    def profile_set(self, request):
        body = request.json()
        nickname, expected = body.get("nickname"), body.get("expectedUserId")
        if expected != request.user_id:
            raise ApiError(409, "ACCOUNT_CHANGED", "登录账号已变化")
        if not isinstance(nickname, str) or not 1 <= len(nickname) <= 10 or CONTROL_CHARS.search(nickname):
            raise ApiError(400, "INVALID_NICKNAME", "昵称需为 1–10 个字符，不能包含换行")
        self.state.data["accounts"][request.user_id]["nickname"] = nickname
        self.state.save()
        return {"userId": request.user_id, "nickname": nickname}

    def phone_send(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        if self._account_for_phone(phone) not in (None, request.user_id):
            raise ApiError(409, "PHONE_IN_USE", "该手机号已绑定其他账号")
        return self._send_code("phone-change", f"{request.user_id}:{phone}", phone)

    def phone_change(self, request):
        body = request.json()
        phone = request.phone(body)
        request.text(body, "deviceId")
        if self._account_for_phone(phone) not in (None, request.user_id):
            raise ApiError(409, "PHONE_IN_USE", "该手机号已绑定其他账号")
        self._take_code("phone-change", f"{request.user_id}:{phone}", body.get("code"))
        data = self.state.data
        account = data["accounts"][request.user_id]
        data["phones"].pop(account["phone"], None)
        data["phones"][phone] = request.user_id
        account["phone"] = phone
        self.state.save()
        return {"changed": True, "phone": phone, "userId": request.user_id}

    def password_change(self, request):
        body = request.json()
        current, new = body.get("currentPassword"), body.get("newPassword")
        if not valid_password(new):
            raise ApiError(400, "INVALID_PASSWORD_FORMAT", "新密码需要 8–16 个字符")
        account = self.state.data["accounts"][request.user_id]
        if not isinstance(current, str) or not password_matches(account["password"], current):
            raise ApiError(400, "INVALID_CURRENT_PASSWORD", "当前密码不正确")
        account["password"] = hash_password(new)
        self._drop_tokens(request.user_id, keep_refresh=request.refresh_digest)
        self.state.save()
        return {"changed": True}

    def closure_send(self, request):
        request.text(request.json(), "deviceId")
        phone = self.state.data["accounts"][request.user_id]["phone"]
        answer = self._send_code("closure", request.user_id, phone)
        with self.lock:
            code = self.codes.pop(("closure", request.user_id))
            challenge = secrets.token_hex(16)
            for old in [c for c, e in self.challenges.items() if e["userId"] == request.user_id]:
                del self.challenges[old]
            self.challenges[challenge] = {"userId": request.user_id, **code}
        return {**answer, "challenge": challenge}

    def closure_confirm(self, request):
        body = request.json()
        request.text(body, "deviceId")
        challenge, code = body.get("challenge"), body.get("code")
        if not isinstance(challenge, str) or not CHALLENGE.fullmatch(challenge):
            raise invalid_input("注销验证请求无效")
        if not isinstance(code, str) or not re.fullmatch(r"[0-9]{6}", code):
            raise ApiError(400, "INVALID_CODE_FORMAT", "验证码格式不正确")
        with self.lock:
            entry = self.challenges.get(challenge)
            if entry is None or entry["userId"] != request.user_id:
                raise ApiError(400, "INVALID_CHALLENGE", "注销验证已失效，请重新获取验证码")
            if entry["code"] != code:
                raise ApiError(400, "INVALID_CODE", "验证码错误，请重新输入")
            del self.challenges[challenge]
            if entry["expires"] < time.monotonic():
                raise ApiError(400, "CODE_EXPIRED", "验证码已过期，请重新获取")
        data = self.state.data
        self._drop_tokens(request.user_id)
        account = data["accounts"].pop(request.user_id)
        data["phones"].pop(account["phone"], None)
        self.state.save()
        return {"closed": True, "userId": request.user_id}

    def usage(self, request):
        body = request.json()
        for key in ("version", "platform", "arch", "themeId"):
            request.text(body, key)
        return {"accepted": True}

    def login_diagnostics(self, request):
        body = request.json()
        report_id = request.text(body, "id")
        request.text(body, "installationId")
        if body.get("scene") not in ("login", "register", "forgot") or not isinstance(body.get("diagnostics"), dict):
            raise invalid_input()
        known = self.state.data["diagnostics"]
        if report_id not in known:
            known[report_id] = {"feedbackId": new_id("DIAG-"), "receivedAt": now_rfc3339(), "report": body}
            self.state.save()
        return {"accepted": True, "feedbackId": known[report_id]["feedbackId"]}
