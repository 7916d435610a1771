"""The HTTPS server: account and feedback routes, health checks and the /__control/ paths."""
import json
import re
import secrets
import socket
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .accounts import Accounts
from .api import ApiError, Request
from .control import Faults, RequestLog
from .feedback import Feedback
from .state import State

LOOPBACK = {"127.0.0.1": socket.AF_INET, "localhost": socket.AF_INET, "::1": socket.AF_INET6}
MAX_BODY = 8 * 1024 * 1024
FEEDBACK_ID = r"[A-Za-z0-9_-]{1,128}"
CONTROL_PREFIX = "/__control/"


def account_routes(accounts):
    """(method, path) -> (handler, needs a bearer token)."""
    a = accounts
    return {
        ("POST", "/v1/auth/sms/send"): (a.sms_send, False),
        ("POST", "/v1/auth/sms/verify"): (a.sms_verify, False),
        ("POST", "/v1/auth/password/set"): (a.password_set, False),
        ("POST", "/v1/auth/password/login"): (a.password_login, False),
        ("POST", "/v1/auth/token/refresh"): (a.token_refresh, False),
        ("POST", "/v1/auth/logout"): (a.logout, False),
        ("POST", "/v1/auth/diagnostics/feedback"): (a.login_diagnostics, False),
        ("GET", "/v1/account/session"): (a.session, True),
        ("GET", "/v1/account/profile"): (a.profile_get, True),
        ("POST", "/v1/account/profile"): (a.profile_set, True),
        ("POST", "/v1/account/phone/send"): (a.phone_send, True),
        ("POST", "/v1/account/phone/change"): (a.phone_change, True),
        ("POST", "/v1/account/password/change"): (a.password_change, True),
        ("POST", "/v1/account/closure/send"): (a.closure_send, True),
        ("POST", "/v1/account/closure/confirm"): (a.closure_confirm, True),
        ("POST", "/v1/client/usage"): (a.usage, True),
    }


def feedback_route(feedback, method, path):
    """The bound handler of a feedback path, or None; every feedback path needs a bearer token."""
    if path == "/v1/feedback":
        return {"GET": feedback.list, "POST": feedback.create}.get(method)
    if path == "/v1/feedback/events" and method == "GET":
        return feedback.events
    match = re.fullmatch(rf"/v1/feedback/({FEEDBACK_ID})/(messages|status)", path)
    if match and method == "POST":
        handler = feedback.add_message if match.group(2) == "messages" else feedback.set_status
        return lambda request: handler(request, match.group(1))
    match = re.fullmatch(rf"/v1/feedback/({FEEDBACK_ID})/attachment/({FEEDBACK_ID})", path)
    if match and method == "GET":
        return lambda request: feedback.attachment(request, match.group(1), match.group(2))
    return None


def parse_query(query):
    """Query values as sent (not percent-decoded), so cursors can be checked byte for byte."""
    pairs = (item.partition("=") for item in query.split("&") if item)
    return {key: value for key, _, value in pairs}


class Service:
    def __init__(self, state_dir, sms_cooldown, access_ttl, console=sys.stdout):
        self.console = console
        self.state = State(state_dir)
        self.accounts = Accounts(self.state, sms_cooldown, access_ttl, console)
        self.feedback = Feedback(self.state)
        self.routes = account_routes(self.accounts)
        self.faults = Faults()
        self.log = RequestLog()

    def answer(self, method, path, query, headers, body):
        """(status, payload) of a service request."""
        request = Request(method, path, parse_query(query), headers, body)
        entry = self.routes.get((method, path))
        handler, needs_token = entry if entry else (feedback_route(self.feedback, method, path), True)
        if handler is None:
            known = any(p == path for _, p in self.routes) or feedback_route(self.feedback, "GET", path) \
                or feedback_route(self.feedback, "POST", path)
            if known:
                return 405, ApiError(405, "METHOD_NOT_ALLOWED", "不支持的请求方法").payload()
            return 404, ApiError(404, "NOT_FOUND", "接口不存在").payload()
        try:
            with self.state.cond:
                if needs_token:
                    self.accounts.authenticate(request)
                return 200, {"data": handler(request)}
        except ApiError as error:
            return error.status, error.payload()
        except Exception as error:  # a fault of this service must still answer, and say so
            print(f"devservice: internal error on {method} {path}: {type(error).__name__}", file=self.console, flush=True)
            return 500, ApiError(500, "INTERNAL_ERROR", "开发服务内部错误").payload()

    def control(self, method, path, query, body):
        """(status, payload) of a /__control/ request."""
        name = path[len(CONTROL_PREFIX):]
        params = parse_query(query)
        try:
            payload = json.loads(body) if body else {}
        except json.JSONDecodeError:
            return 400, ApiError(400, "INVALID_INPUT", "not JSON").payload()
        reply = re.fullmatch(rf"feedback/({FEEDBACK_ID})/reply", name)
        if (method, name) == ("GET", "requests"):
            return 200, {"data": {"requests": self.log.read()}}
        if (method, name) == ("DELETE", "requests"):
            self.log.clear()
        elif (method, name) == ("POST", "faults"):
            try:
                self.faults.add(payload)
            except ValueError as error:
                return 400, ApiError(400, "INVALID_INPUT", str(error)).payload()
        elif (method, name) == ("DELETE", "faults"):
            self.faults.clear()
        elif (method, name) == ("GET", "sms"):
            code = self.accounts.last_code(urllib.parse.unquote(params.get("phone", "")))
            if code is None:
                return 404, ApiError(404, "NOT_FOUND", "no code sent to that phone").payload()
            return 200, {"data": {"code": code}}
        elif (method, name) == ("POST", "reset"):
            self.faults.clear()
            self.log.clear()
            self.accounts.reset()
            self.state.reset()
        elif (method, name) == ("POST", "tokens/expire"):
            self.accounts.expire_access_tokens()
        elif reply and method == "POST" and isinstance(payload.get("content"), str):
            try:
                with self.state.cond:
                    return 200, {"data": self.feedback.admin_reply(reply.group(1), payload["content"])}
            except ApiError as error:
                return error.status, error.payload()
        else:
            return 404, ApiError(404, "NOT_FOUND", "unknown control request").payload()
        return 200, {"data": {"ok": True}}


# The origin the application serves its pages from, and what its own fetches send.
APP_ORIGIN = "velmora://app"
CORS_PREFLIGHT = [("Access-Control-Allow-Methods", "GET, POST"),
                  ("Access-Control-Allow-Headers",
                   "Accept, Authorization, Content-Type, Idempotency-Key, X-Pemblor-Client-Version"),
                  ("Access-Control-Max-Age", "600")]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "velmora-devservice"

    def do_GET(self):
        self._serve()

    do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = do_GET

    def log_message(self, format, *args):
        print("devservice: " + (format % args), file=self.server.service.console, flush=True)

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            chunks, total = [], 0
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(chunks)
                total += size
                if total > MAX_BODY:
                    return None
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return None if length > MAX_BODY else self.rfile.read(length)

    def _send(self, status, payload=None, raw=None, headers=()):
        data = raw if raw is not None else json.dumps(payload, ensure_ascii=False).encode()
        self.send_response(status)
        names = {name.lower() for name, _ in headers}
        if "content-type" not in names:
            self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if "x-request-id" not in names:
            self.send_header("x-request-id", "req_" + secrets.token_hex(12))
        for name, value in headers:
            self.send_header(name, value)
        for name, value in self._cors_headers():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _cors_headers(self):
        """The app's page (origin velmora://app) may read answers; no other origin may."""
        if self.headers.get("Origin") != APP_ORIGIN:
            return []
        return [("Access-Control-Allow-Origin", APP_ORIGIN), ("Access-Control-Expose-Headers", "x-request-id"),
                ("Vary", "Origin")]

    def _serve(self):
        service = self.server.service
        method, target = self.command, self.path
        path, _, query = target.partition("?")
        if method == "OPTIONS" and self.headers.get("Access-Control-Request-Method"):
            self._send(204, raw=b"", headers=CORS_PREFLIGHT if self.headers.get("Origin") == APP_ORIGIN else [])
            return
        body = self._read_body()
        if body is None:
            self.close_connection = True
            self._send(413, ApiError(413, "PAYLOAD_TOO_LARGE", "请求内容过大").payload())
            return
        if path in ("/healthz", "/readyz"):
            self._send(200, {"data": {"status": "ok"}})
            return
        if path.startswith(CONTROL_PREFIX):
            self._send(*service.control(method, path, query, body))
            return
        service.log.add(method, target, [[k, v] for k, v in self.headers.items()], body)
        fault = service.faults.take(method, path, target)
        if fault and self._apply(fault):
            return
        self._send(*service.answer(method, path, query, self.headers, body))

    def _apply(self, fault):
        """Plays a scripted fault; False when it only delays the normal answer."""
        time.sleep(float(fault.get("delay", 0)))
        if fault.get("drop"):
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return True
        headers = list((fault.get("headers") or {}).items())
        if "redirect" in fault:
            self._send(int(fault.get("status", 302)), raw=b"", headers=[("Location", fault["redirect"])] + headers)
            return True
        if "oversize" in fault:
            size = int(fault["oversize"])
            prefix, suffix = b'{"data":{"pad":"', b'"}}'
            self._send(int(fault.get("status", 200)), raw=prefix + b"x" * (size - len(prefix) - len(suffix)) + suffix,
                       headers=headers)
            return True
        if "status" in fault or "body" in fault:
            body = fault.get("body", "")
            raw = body.encode() if isinstance(body, str) else json.dumps(body, ensure_ascii=False).encode()
            self._send(int(fault.get("status", 200)), raw=raw, headers=headers)
            return True
        return False


class DevServer(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, host, port, service, context):
        if host not in LOOPBACK:
            raise ValueError(f"refusing to listen on {host}: only 127.0.0.1, ::1 or localhost")
        self.address_family = LOOPBACK[host]
        self.service = service
        super().__init__(("127.0.0.1" if host == "localhost" else host, port), Handler)
        # The handshake runs in the request's own thread, so a stalled client blocks nobody else.
        self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        print(f"devservice: connection ended: {type(error).__name__}: {error}",
              file=self.service.console, flush=True)


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert, key)
    return context
