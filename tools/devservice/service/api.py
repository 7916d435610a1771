"""Answer shapes and request helpers shared by the account and feedback routes."""
import datetime
import json
import re
import secrets


class ApiError(Exception):
    """An answer of the form {"error": {"code", "message"[, "retryAfterSeconds"]}}."""

    def __init__(self, status, code, message, retry_after=None):
        super().__init__(code)
        self.status, self.code, self.message, self.retry_after = status, code, message, retry_after

    def payload(self):
        error = {"code": self.code, "message": self.message}
        if self.retry_after is not None:
            error["retryAfterSeconds"] = self.retry_after
        return {"error": error}


def now_rfc3339():
    return datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="milliseconds").replace("+00:00", "Z")


def new_id(prefix=""):
    return prefix + secrets.token_hex(16)


PHONE = re.compile(r"1[3-9][0-9]{9}")
CODE = re.compile(r"[0-9]{4,8}")


def invalid_input(message="请求参数不正确"):
    return ApiError(400, "INVALID_INPUT", message)


class Request:
    def __init__(self, method, path, query, headers, body: bytes):
        self.method, self.path, self.query, self.headers, self.body = method, path, query, headers, body
        self.user_id = None

    def json(self):
        try:
            value = json.loads(self.body.decode("utf-8")) if self.body else None
        except (UnicodeDecodeError, json.JSONDecodeError):
            raise invalid_input("请求内容不是有效的 JSON") from None
        if not isinstance(value, dict):
            raise invalid_input("请求内容应为 JSON 对象")
        return value

    def text(self, body, key, required=True):
        value = body.get(key)
        if value is None and not required:
            return None
        if not isinstance(value, str):
            raise invalid_input(f"缺少字段 {key}")
        return value

    def phone(self, body, key="phone"):
        value = body.get(key)
        if not isinstance(value, str) or not PHONE.fullmatch(value):
            raise ApiError(400, "INVALID_PHONE", "手机号格式不正确")
        return value


def mask_phone(phone):
    return phone[:3] + "****" + phone[-4:]


def valid_password(password):
    return isinstance(password, str) and 8 <= len(password) <= 16 and not any(c.isspace() for c in password)
