"""The development account service over real HTTPS, started in a temporary state folder."""
import base64
import json
import os
import re
import shutil
import socket
import ssl
import stat
import subprocess
import sys
import threading
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "devservice"))
from devservice_client import SCRIPT, DevService  # noqa: E402

PHONE = "13800000000"
DEVICE = "test-device-0001"


class ServiceCase(unittest.TestCase):
    def setUp(self):
        self.service = DevService(sms_cooldown=60).start()
        self.addCleanup(self.service.close)

    def post(self, path, body, bearer=None, headers=None):
        return self.service.request("POST", path, body, bearer=bearer, headers=headers)[:2]

    def get(self, path, bearer=None):
        return self.service.request("GET", path, bearer=bearer)[:2]

    def error_code(self, answer):
        return answer["error"]["code"]


class SmsSignIn(ServiceCase):
    def test_code_is_printed_signs_up_and_user_id_is_stable_across_restart(self):
        status, answer = self.post("/v1/auth/sms/send", {"phone": PHONE, "deviceId": DEVICE})
        self.assertEqual((status, answer["data"]["sent"]), (200, True))
        self.assertTrue(1 <= answer["data"]["retryAfterSeconds"] <= 3600)
        code = self.service.sms_code(PHONE)
        self.assertIn(f"devservice: SMS to {PHONE} (login): code {code}", self.service.output)

        status, answer = self.post("/v1/auth/sms/verify", {"phone": PHONE, "code": code, "deviceId": DEVICE})
        self.assertEqual(status, 200)
        session = answer["data"]
        for key in ("userId", "accessToken", "refreshToken", "serverTime"):
            self.assertTrue(session[key], key)
        self.assertEqual(session["phone"], "138****0000")
        # A code is good for one sign-in only.
        status, answer = self.post("/v1/auth/sms/verify", {"phone": PHONE, "code": code, "deviceId": DEVICE})
        self.assertEqual((status, self.error_code(answer)), (400, "INVALID_CODE"))

        self.service.restart()
        status, answer = self.post("/v1/auth/token/refresh", {"refreshToken": session["refreshToken"]})
        self.assertEqual(status, 200, answer)
        refreshed = answer["data"]
        self.assertEqual(refreshed["userId"], session["userId"])
        self.assertNotEqual(refreshed["refreshToken"], session["refreshToken"])
        # The refresh token is rotated: the old one is dead, the new one works after another restart.
        status, answer = self.post("/v1/auth/token/refresh", {"refreshToken": session["refreshToken"]})
        self.assertEqual((status, self.error_code(answer)), (401, "INVALID_REFRESH_TOKEN"))
        self.service.restart()
        status, answer = self.get("/v1/account/session", bearer=refreshed["accessToken"])
        self.assertEqual(status, 401, "access tokens do not outlive the process")
        status, answer = self.post("/v1/auth/token/refresh", {"refreshToken": refreshed["refreshToken"]})
        self.assertEqual(status, 200)
        status, answer = self.get("/v1/account/session", bearer=answer["data"]["accessToken"])
        self.assertEqual((status, answer["data"]["userId"]), (200, session["userId"]))

        self.assertEqual(self.service.sign_in_by_sms("13900000001")["userId"] == session["userId"], False)

    def test_refused_codes_and_cooldown(self):
        self.post("/v1/auth/sms/send", {"phone": PHONE, "deviceId": DEVICE})
        status, answer = self.post("/v1/auth/sms/send", {"phone": PHONE, "deviceId": DEVICE})
        self.assertEqual((status, self.error_code(answer)), (429, "RATE_LIMITED"))
        self.assertTrue(1 <= answer["error"]["retryAfterSeconds"] <= 60)
        good = self.service.sms_code(PHONE)
        wrong = "000000" if good != "000000" else "111111"
        for body, expected in [
            ({"phone": "12800000000", "code": good, "deviceId": DEVICE}, "INVALID_PHONE"),
            ({"phone": PHONE, "code": "12a", "deviceId": DEVICE}, "INVALID_CODE_FORMAT"),
            ({"phone": PHONE, "code": wrong, "deviceId": DEVICE}, "INVALID_CODE"),
            ({"phone": "13900000000", "code": good, "deviceId": DEVICE}, "INVALID_CODE"),
        ]:
            status, answer = self.post("/v1/auth/sms/verify", body)
            self.assertEqual((status, self.error_code(answer)), (400, expected), body)
        # Another number has its own cooldown.
        self.assertEqual(self.post("/v1/auth/sms/send", {"phone": "13900000000", "deviceId": DEVICE})[0], 200)


class Passwords(ServiceCase):
    def register(self, phone, password, purpose="register"):
        self.service.request("POST", "/v1/auth/sms/send", {"phone": phone, "deviceId": DEVICE})
        return self.post("/v1/auth/password/set", {"phone": phone, "code": self.service.sms_code(phone),
                                                   "password": password, "deviceId": DEVICE, "purpose": purpose})

    def login(self, phone, password):
        return self.post("/v1/auth/password/login", {"phone": phone, "password": password, "deviceId": DEVICE})

    def test_register_login_and_what_the_state_file_keeps(self):
        status, answer = self.register(PHONE, "secret-pass1")
        self.assertEqual(status, 200, answer)
        user_id = answer["data"]["userId"]
        refresh = answer["data"]["refreshToken"]
        self.service.restart()
        status, answer = self.login(PHONE, "secret-pass1")
        self.assertEqual((status, answer["data"]["userId"]), (200, user_id))
        for phone, password, expected in [(PHONE, "secret-pass2", "INVALID_CREDENTIALS"),
                                          ("13900000000", "secret-pass1", "ACCOUNT_NOT_REGISTERED")]:
            status, answer = self.login(phone, password)
            self.assertEqual(self.error_code(answer), expected)
        status, answer = self.register(PHONE, "another-pass")
        self.assertEqual((status, self.error_code(answer)), (409, "ACCOUNT_EXISTS"))
        status, answer = self.register("13900000000", "has space 12")
        self.assertEqual(self.error_code(answer), "INVALID_PASSWORD_FORMAT")

        state_file = os.path.join(self.service.state_dir, "state.json")
        with open(state_file, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn("secret-pass1", text)
        self.assertNotIn(refresh, text)
        self.assertEqual(stat.S_IMODE(os.stat(state_file).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(self.service.state_dir).st_mode), 0o700)
        tls = os.path.join(self.service.state_dir, "tls")
        for name in ("ca.key", "server.key"):
            self.assertEqual(stat.S_IMODE(os.stat(os.path.join(tls, name)).st_mode), 0o600)

    def test_forgot_replaces_the_password_and_change_needs_the_current_one(self):
        session = self.register(PHONE, "first-pass1")[1]["data"]
        status, answer = self.post("/v1/account/password/change",
                                   {"currentPassword": "wrong-pass1", "newPassword": "second-pass"},
                                   bearer=session["accessToken"])
        self.assertEqual((status, self.error_code(answer)), (400, "INVALID_CURRENT_PASSWORD"))
        status, answer = self.post("/v1/account/password/change",
                                   {"currentPassword": "first-pass1", "newPassword": "second-pass"},
                                   bearer=session["accessToken"])
        self.assertEqual((status, answer["data"]["changed"]), (200, True))
        self.assertEqual(self.login(PHONE, "second-pass")[0], 200)
        self.service.sms_cooldown = 1
        self.service.restart()
        self.assertEqual(self.register(PHONE, "third-pass1", purpose="forgot")[0], 200)
        self.assertEqual(self.error_code(self.login(PHONE, "second-pass")[1]), "INVALID_CREDENTIALS")
        self.assertEqual(self.login(PHONE, "third-pass1")[0], 200)
        # A reset signs every device out.
        status, _ = self.post("/v1/auth/token/refresh", {"refreshToken": session["refreshToken"]})
        self.assertEqual(status, 401)


class BearerTokens(ServiceCase):
    def test_only_a_live_bearer_token_is_accepted(self):
        session = self.service.sign_in_by_sms(PHONE)
        token = session["accessToken"]
        for authorization in [None, "Bearer ", "Bearer unknown-token", "bearer " + token, token,
                              "Bearer " + session["refreshToken"]]:
            headers = {"Authorization": authorization} if authorization else {}
            status, answer, _ = self.service.request("GET", "/v1/account/profile", headers=headers)
            self.assertEqual((status, self.error_code(answer)), (401, "UNAUTHORIZED"), authorization)
        self.assertEqual(self.get("/v1/account/profile", bearer=token)[0], 200)
        self.service.control("POST", "tokens/expire")
        self.assertEqual(self.get("/v1/account/profile", bearer=token)[0], 401)
        # Logging out ends the refresh token.
        self.assertEqual(self.post("/v1/auth/logout", {"refreshToken": session["refreshToken"]})[0], 200)
        self.assertEqual(self.post("/v1/auth/token/refresh", {"refreshToken": session["refreshToken"]})[0], 401)

    def test_wrong_method_and_unknown_path(self):
        self.assertEqual(self.post("/v1/account/session", {})[0], 405)
        self.assertEqual(self.get("/v1/auth/logout")[0], 405)
        self.assertEqual(self.get("/v1/nothing")[0], 404)


class AccountChanges(ServiceCase):
    def test_profile_phone_change_and_closure(self):
        session = self.service.sign_in_by_sms(PHONE)
        token, user_id = session["accessToken"], session["userId"]
        status, answer = self.post("/v1/account/profile", {"nickname": "小明", "expectedUserId": "someone-else"},
                                   bearer=token)
        self.assertEqual((status, self.error_code(answer)), (409, "ACCOUNT_CHANGED"))
        for nickname in ["", "x" * 11, "a\nb"]:
            status, answer = self.post("/v1/account/profile", {"nickname": nickname, "expectedUserId": user_id},
                                       bearer=token)
            self.assertEqual(self.error_code(answer), "INVALID_NICKNAME", repr(nickname))
        status, answer = self.post("/v1/account/profile", {"nickname": "小明", "expectedUserId": user_id},
                                   bearer=token)
        self.assertEqual(answer["data"], {"userId": user_id, "nickname": "小明"})
        self.assertEqual(self.get("/v1/account/profile", bearer=token)[1]["data"]["nickname"], "小明")

        new_phone = "13700000000"
        self.service.sign_in_by_sms("13600000000")
        status, answer = self.post("/v1/account/phone/send", {"phone": "13600000000", "deviceId": DEVICE},
                                   bearer=token)
        self.assertEqual((status, self.error_code(answer)), (409, "PHONE_IN_USE"))
        self.assertEqual(self.post("/v1/account/phone/send", {"phone": new_phone, "deviceId": DEVICE},
                                   bearer=token)[0], 200)
        status, answer = self.post("/v1/account/phone/change", {"phone": new_phone, "deviceId": DEVICE,
                                                                "code": self.service.sms_code(new_phone)},
                                   bearer=token)
        self.assertEqual(answer["data"], {"changed": True, "phone": new_phone, "userId": user_id})
        self.assertEqual(self.get("/v1/account/session", bearer=token)[1]["data"]["phone"], "137****0000")

        status, answer = self.post("/v1/account/closure/send", {"deviceId": DEVICE}, bearer=token)
        challenge = answer["data"]["challenge"]
        self.assertRegex(challenge, r"^[0-9a-f]{32}$")
        self.assertGreaterEqual(answer["data"]["retryAfterSeconds"], 1)
        code = self.service.sms_code(new_phone)
        status, answer = self.post("/v1/account/closure/confirm",
                                   {"deviceId": DEVICE, "challenge": "0" * 32, "code": code}, bearer=token)
        self.assertEqual(self.error_code(answer), "INVALID_CHALLENGE")
        status, answer = self.post("/v1/account/closure/confirm",
                                   {"deviceId": DEVICE, "challenge": challenge, "code": code}, bearer=token)
        self.assertEqual((status, answer["data"]), (200, {"closed": True, "userId": user_id}))
        self.assertEqual(self.get("/v1/account/session", bearer=token)[0], 401)
        self.assertNotEqual(self.service.sign_in_by_sms(new_phone)["userId"], user_id)


class FaultsAndRequestLog(ServiceCase):
    def test_scripted_faults_play_once_in_order(self):
        token = self.service.sign_in_by_sms(PHONE)["accessToken"]
        self.service.fault(path="/v1/account/profile", status=503, body={"error": {"code": "DOWN", "message": "m"}})
        self.service.fault(path="/v1/account/profile", oversize=262_145)
        self.service.fault(path="/v1/account/profile", redirect="https://elsewhere.example/v1/account/profile")
        self.service.fault(path="/v1/account/profile", status=200, body="not json",
                           headers={"x-request-id": "a" * 65})
        status, answer, _ = self.service.request("GET", "/v1/account/profile", bearer=token)
        self.assertEqual((status, answer), (503, {"error": {"code": "DOWN", "message": "m"}}))
        status, answer, _ = self.service.request("GET", "/v1/account/profile", bearer=token)
        self.assertEqual((status, len(json.dumps(answer, separators=(",", ":")))), (200, 262_145))
        status, answer, headers = self.service.request("GET", "/v1/account/profile", bearer=token)
        self.assertEqual((status, headers["Location"]), (302, "https://elsewhere.example/v1/account/profile"))
        status, answer, headers = self.service.request("GET", "/v1/account/profile", bearer=token)
        self.assertEqual((status, answer, headers.get_all("x-request-id")), (200, b"not json", ["a" * 65]))
        status, answer, headers = self.service.request("GET", "/v1/account/profile", bearer=token)
        self.assertEqual(status, 200)
        self.assertRegex(headers["x-request-id"], r"^[A-Za-z0-9_-]{1,64}$")

    def test_drop_and_delay(self):
        self.service.fault(path="/v1/auth/sms/send", drop=True)
        with self.assertRaises((ConnectionError, OSError)):
            self.service.request("POST", "/v1/auth/sms/send", {"phone": PHONE, "deviceId": DEVICE})
        self.service.fault(path="/v1/auth/sms/send", delay=0.6)
        started = time.monotonic()
        status, _, _ = self.service.request("POST", "/v1/auth/sms/send", {"phone": PHONE, "deviceId": DEVICE})
        self.assertEqual(status, 200, "a bare delay still gives the normal answer")
        self.assertGreaterEqual(time.monotonic() - started, 0.6)

    def test_requests_are_logged_as_received(self):
        body = b'{"phone":"13800000000","deviceId":"d"}'
        self.service.request("POST", "/v1/auth/sms/send", body,
                             headers={"Content-Type": "application/json", "X-Pemblor-Client-Version": "1.0.33",
                                      "Idempotency-Key": "key-1"})
        self.service.sms_code(PHONE)  # control requests are not logged
        [entry] = self.service.requests()
        self.assertEqual((entry["method"], entry["path"], entry["body"]), ("POST", "/v1/auth/sms/send", body.decode()))
        self.assertEqual(base64.b64decode(entry["bodyBase64"]), body)
        self.assertIn(["X-Pemblor-Client-Version", "1.0.33"], entry["headers"])
        self.assertIn(["Idempotency-Key", "key-1"], entry["headers"])
        self.service.control("DELETE", "requests")
        self.assertEqual(self.service.requests(), [])


def multipart(boundary, parts):
    out = b""
    for name, value, filename, mime in parts:
        out += b"--" + boundary + b"\r\n"
        if filename is None:
            out += f'Content-Disposition: form-data; name="{name}"\r\n\r\n'.encode() + value + b"\r\n"
        else:
            out += (f'Content-Disposition: form-data; name="{name}"; filename="{filename}"\r\n'
                    f"Content-Type: {mime}\r\n\r\n").encode() + value + b"\r\n"
    return out + b"--" + boundary + b"--\r\n"


class FeedbackReports(ServiceCase):
    def setUp(self):
        super().setUp()
        self.token = self.service.sign_in_by_sms(PHONE)["accessToken"]

    def report(self, key, parts):
        boundary = b"pemblor-" + b"0123456789abcdef" * 2
        body = multipart(boundary, parts)
        status, answer, _ = self.service.request(
            "POST", "/v1/feedback", body, bearer=self.token,
            headers={"Content-Type": "multipart/form-data; boundary=" + boundary.decode(), "Idempotency-Key": key})
        return status, answer, body

    def test_multipart_report_as_received_listed_and_downloaded(self):
        metadata = json.dumps({"kind": "problem", "title": "列表卡顿", "description": "滚动时卡顿",
                               "diagnostics": {"appVersion": "1.0.33"}, "appVersion": "1.0.33"}).encode()
        image = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) + b"\r\n--tail\r\n"
        status, answer, body = self.report("LOCAL-20261217120000-ABCD",
                                           [("metadata", metadata, None, None),
                                            ("attachment", image, "截图.png", "image/png")])
        self.assertEqual(status, 200, answer)
        feedback_id = answer["data"]["feedbackId"]
        self.assertRegex(feedback_id, r"^[A-Za-z0-9_-]{1,128}$")
        entry = self.service.requests()[-1]
        self.assertEqual(base64.b64decode(entry["bodyBase64"]), body)
        self.assertIn(["Idempotency-Key", "LOCAL-20261217120000-ABCD"], entry["headers"])

        again = self.report("LOCAL-20261217120000-ABCD", [("metadata", metadata, None, None)])[1]
        self.assertEqual(again["data"]["feedbackId"], feedback_id, "the same idempotency key makes no second report")
        [item] = self.get("/v1/feedback", bearer=self.token)[1]["data"]["items"]
        self.assertEqual((item["title"], item["status"], item["statusLabel"], item["kind"]),
                         ("列表卡顿", "new", "未解决", "problem"))
        [attachment] = item["attachments"]
        src = self.get(f"/v1/feedback/{feedback_id}/attachment/{attachment['id']}", bearer=self.token)[1]["data"]["src"]
        self.assertEqual(src, "data:image/png;base64," + base64.b64encode(image).decode())

        self.assertEqual(self.post(f"/v1/feedback/{feedback_id}/status", {"status": "resolved"},
                                   bearer=self.token)[1]["data"]["statusLabel"], "已解决")
        self.assertEqual(self.post(f"/v1/feedback/{feedback_id}/messages", {"content": "补充一下"},
                                   bearer=self.token, headers={"Idempotency-Key": "m1"})[0], 200)
        other = self.service.sign_in_by_sms("13900000000")["accessToken"]
        self.assertEqual(self.get(f"/v1/feedback/{feedback_id}/attachment/{attachment['id']}", bearer=other)[0], 404)

    def test_refused_reports(self):
        metadata = (b'{"kind":"problem","title":"t"}', None)
        for parts, expected in [
            ([("metadata", b"not json", None, None)], "INVALID_INPUT"),
            ([("metadata", b'{"kind":"problem","title":"\xff"}', None, None)], "INVALID_INPUT"),
            ([("metadata", *metadata, None), ("attachment", b"GIF89a", "a.gif", "image/gif")], "UNSUPPORTED_ATTACHMENT"),
            ([("metadata", *metadata, None), ("attachment", b"x" * 2_097_153, "a.png", "image/png")],
             "ATTACHMENT_TOO_LARGE"),
            ([("metadata", *metadata, None)] + [("attachment", b"x", f"{i}.png", "image/png") for i in range(4)],
             "TOO_MANY_ATTACHMENTS"),
        ]:
            status, answer, _ = self.report("k", parts)
            self.assertEqual((status, self.error_code(answer)), (400, expected))
        self.assertEqual(self.get("/v1/feedback", bearer=self.token)[1]["data"]["items"], [])


class FeedbackEvents(ServiceCase):
    def test_long_poll_returns_on_a_new_reply(self):
        token = self.service.sign_in_by_sms(PHONE)["accessToken"]
        status, answer, _ = self.service.request(
            "POST", "/v1/feedback", multipart(b"b", [("metadata", b'{"kind":"suggestion","title":"t"}', None, None)]),
            bearer=token, headers={"Content-Type": "multipart/form-data; boundary=b"})
        feedback_id = answer["data"]["feedbackId"]
        revision = self.get("/v1/feedback/events?after=", bearer=token)[1]["data"]["revision"]
        started = time.monotonic()
        self.assertEqual(self.get(f"/v1/feedback/events?after={revision}&wait=1", bearer=token)[1]["data"]["revision"],
                         revision)
        self.assertGreaterEqual(time.monotonic() - started, 1)

        result = {}
        waiter = threading.Thread(target=lambda: result.update(
            answer=self.get(f"/v1/feedback/events?after={revision}&wait=25", bearer=token)))
        started = time.monotonic()
        waiter.start()
        time.sleep(0.5)
        self.service.reply(feedback_id, "已修复")
        waiter.join(10)
        self.assertLess(time.monotonic() - started, 10)
        status, answer = result["answer"]
        self.assertEqual(status, 200)
        self.assertNotEqual(answer["data"]["revision"], revision)
        [item] = self.get("/v1/feedback", bearer=token)[1]["data"]["items"]
        self.assertEqual((item["messages"][-1]["role"], item["messages"][-1]["content"]), ("admin", "已修复"))
        self.assertTrue(item["repliedAt"])

        for query in ["after=a/b", "after=" + "a" * 257, "after=1&wait=31", "after=1&wait=0", "wait=5"]:
            self.assertEqual(self.get("/v1/feedback/events?" + query, bearer=token)[0], 400, query)


class TransportSecurity(ServiceCase):
    def test_the_generated_ca_verifies_the_server_and_nothing_else_does(self):
        url = self.service.url + "/healthz"
        with urllib.request.urlopen(url, context=self.service.ssl_context(), timeout=10) as response:
            self.assertEqual(response.status, 200)
        with self.assertRaises(ssl.SSLCertVerificationError):
            with socket.create_connection(("127.0.0.1", self.service.port), timeout=10) as raw:
                ssl.create_default_context().wrap_socket(raw, server_hostname="localhost")
        curl = shutil.which("curl")
        if curl:
            ok = subprocess.run([curl, "--silent", "--fail", "--cacert", self.service.ca_bundle, url],
                                capture_output=True, timeout=20)
            self.assertEqual(ok.returncode, 0)
            refused = subprocess.run([curl, "--silent", "--cacert", "/dev/null", url], capture_output=True, timeout=20)
            self.assertIn(refused.returncode, (60, 77))
        # The server keeps serving after a refused handshake.
        self.assertEqual(self.get("/readyz")[0], 200)

    def test_only_the_app_origin_may_read_answers(self):
        preflight = {"Origin": "velmora://app", "Access-Control-Request-Method": "POST",
                     "Access-Control-Request-Headers": "authorization,content-type,x-pemblor-client-version"}
        status, _, headers = self.service.request("OPTIONS", "/v1/auth/sms/send", headers=preflight)
        self.assertEqual(status, 204)
        self.assertEqual(headers["Access-Control-Allow-Origin"], "velmora://app")
        self.assertIn("POST", headers["Access-Control-Allow-Methods"])
        for header in ("Authorization", "Content-Type", "X-Pemblor-Client-Version", "Idempotency-Key"):
            self.assertIn(header, headers["Access-Control-Allow-Headers"])
        status, _, headers = self.service.request("GET", "/v1/account/session", headers={"Origin": "velmora://app"})
        self.assertEqual((status, headers["Access-Control-Allow-Origin"]), (401, "velmora://app"))
        self.assertEqual(headers["Access-Control-Expose-Headers"], "x-request-id")
        for origin in ("https://elsewhere.example", "null", None):
            with self.subTest(origin=origin):
                asked = dict(preflight, Origin=origin) if origin else {"Access-Control-Request-Method": "GET"}
                status, _, headers = self.service.request("OPTIONS", "/v1/account/session", headers=asked)
                self.assertIsNone(headers.get("Access-Control-Allow-Origin"))
                status, _, headers = self.service.request("GET", "/v1/account/session",
                                                          headers={"Origin": origin} if origin else None)
                self.assertIsNone(headers.get("Access-Control-Allow-Origin"))

    def test_refuses_to_listen_beyond_loopback(self):
        state = os.path.join(self.service.state_dir, "other")
        for host in ("0.0.0.0", "192.168.1.10", "::"):
            result = subprocess.run([sys.executable, SCRIPT, "--state", state, "--host", host],
                                    capture_output=True, text=True, timeout=30)
            self.assertNotEqual(result.returncode, 0, host)
            self.assertIn("refusing", result.stderr)


if __name__ == "__main__":
    unittest.main()
