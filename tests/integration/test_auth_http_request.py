"""`auth_http_request` in velmora-harness against the development service started by the test: answers
and failures as the page sees them, the log events behind them, proxies and the direct retry, TLS
trust from the service settings, and what the native side learns of the account."""

import hashlib
import json
import os
import socket
import sys
import unittest

from harness_client import Harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "devservice"))
from devservice_client import DevService  # noqa: E402

PHONE = "13800000000"
OTHER_PHONE = "13900000000"
CLOSING_PHONE = "13700000000"
NOT_SIGNED_IN = "尚未登录"
PROXY_VARIABLES = ("https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                   "no_proxy", "NO_PROXY")


def ok(reply):
    if "error" in reply:
        raise AssertionError(f"unexpected error: {reply['error']}")
    return reply["ok"]


def failure(reply):
    if "error" not in reply:
        raise AssertionError(f"expected a failure, got {reply}")
    return json.loads(reply["error"])


def profile_id(account_id):
    return hashlib.sha256(b"pemblor-profile-v1\0" + account_id.encode()).hexdigest()


def closed_port():
    """A loopback port nobody listens on."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class EngineCase(unittest.TestCase):
    service = None

    @classmethod
    def setUpClass(cls):
        cls.service = DevService().start()

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def setUp(self):
        self.service.control("DELETE", "faults")

    def harness(self, **env):
        settings = {"VELMORA_SERVICE_API_HOST": f"127.0.0.1:{self.service.port}",
                    "VELMORA_SERVICE_CA_BUNDLE": self.service.ca_bundle}
        settings.update({name: None for name in PROXY_VARIABLES})
        settings.update(env)
        h = Harness(env=settings)
        self.addCleanup(h.close)
        return h

    def request(self, h, path, method="GET", body=None, authorization=None, timeout=20):
        args = {"path": path, "method": method}
        if body is not None:
            args["body"] = json.dumps(body)
        if authorization is not None:
            args["authorization"] = authorization
        call_id = f"auth-{id(args)}-{len(h.seen)}"
        h.send({"id": call_id, "command": "auth_http_request", "args": args})
        return h.next_where(lambda line: line.get("id") == call_id, timeout=timeout)

    def log(self, h):
        path = os.path.join(ok(h.call("data_directory")), "logs", "velmora.log")
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if '"auth.' in line]

    def events(self, h, trace_id):
        return [(e["event"], e["context"]) for e in self.log(h) if e["context"].get("traceId") == trace_id]


class Answers(EngineCase):
    def test_a_401_is_an_answer_and_its_exchange_is_logged(self):
        h = self.harness()
        answer = ok(self.request(h, "/v1/account/session", authorization="Bearer not-a-token"))
        self.assertEqual(answer["status"], 401)
        self.assertEqual(json.loads(answer["body"])["error"]["code"], "UNAUTHORIZED")
        self.assertRegex(answer["traceId"], r"^[0-9a-f]{32}$")
        (started, start), (received, done) = self.events(h, answer["traceId"])
        self.assertEqual((started, received), ("auth.request_started", "auth.response_received"))
        self.assertEqual(start, {"traceId": answer["traceId"], "path": "/v1/account/session", "method": "GET",
                                 "transport": "native", "version": "1.0.33"})
        self.assertEqual(done["status"], 401)
        self.assertTrue(done["isJson"])
        self.assertEqual(done["bytes"], len(answer["body"].encode()))
        self.assertRegex(done["serverRequestId"] or "", r"^[A-Za-z0-9_-]{1,64}$")
        self.assertIsInstance(done["elapsedMs"], int)
        # The request carried the fixed headers and the authorization value as given.
        received_headers = {name.lower(): value for name, value in self.service.requests()[-1]["headers"]}
        self.assertEqual(received_headers["x-pemblor-client-version"], "1.0.33")
        self.assertEqual(received_headers["authorization"], "Bearer not-a-token")
        self.assertNotIn("not-a-token", json.dumps(self.log(h)))

    def test_answers_over_the_cap_fail_except_on_the_feedback_list(self):
        h = self.harness()
        self.service.fault(path="/v1/account/profile", oversize=262145)
        refused = failure(self.request(h, "/v1/account/profile", authorization="Bearer x"))
        self.assertEqual((refused["code"], refused["safeToFallback"]), ("RESPONSE_TOO_LARGE", False))
        (_, _), (event, context) = self.events(h, refused["traceId"])
        self.assertEqual(event, "auth.request_failed")
        self.assertEqual((context["stage"], context["status"], context["code"]), ("read", 200, "RESPONSE_TOO_LARGE"))

        self.service.fault(path="/v1/account/profile", oversize=262144)
        self.assertEqual(len(ok(self.request(h, "/v1/account/profile", authorization="Bearer x"))["body"]), 262144)
        self.service.fault(path="/v1/feedback", oversize=262145)
        self.assertEqual(len(ok(self.request(h, "/v1/feedback", authorization="Bearer x"))["body"]), 262145)

    def test_redirects_are_followed_to_service_hosts_only(self):
        h = self.harness()
        self.service.fault(path="/v1/account/session", redirect="https://example.com/v1/account/session")
        self.assertEqual(ok(self.request(h, "/v1/account/session"))["status"], 302)
        # To its own host it is followed: the target answers.
        self.service.fault(path="/v1/account/session", redirect=f"{self.service.url}/v1/account/profile")
        self.assertEqual(ok(self.request(h, "/v1/account/session"))["status"], 401)
        # A loop ends after five.
        self.service.fault(path="/v1/account/session", redirect=f"{self.service.url}/v1/account/session", times=6)
        self.assertEqual(failure(self.request(h, "/v1/account/session"))["code"], "NETWORK_ERROR")

    def test_refusals_send_and_log_nothing(self):
        h = self.harness()
        self.service.control("DELETE", "requests")
        for path, method, body in (("/v1/account/session", "POST", None), ("/v1/auth/logout", "GET", None),
                                   ("/v1/feedback/events?after=a/b", "GET", None),
                                   ("/v1/auth/sms/send", "POST", "x" * 16385)):
            with self.subTest(path=path, method=method):
                args = {"path": path, "method": method}
                if body is not None:
                    args["body"] = body
                refused = failure(h.call("auth_http_request", args))
                self.assertEqual((refused["code"], refused["safeToFallback"]), ("INVALID_REQUEST", False))
        self.assertEqual(self.service.requests(), [])
        log = os.path.join(ok(h.call("data_directory")), "logs", "velmora.log")
        self.assertFalse(os.path.exists(log) and "auth." in open(log, encoding="utf-8").read())


class Transports(EngineCase):
    def test_a_refusing_proxy_is_followed_by_one_direct_attempt(self):
        h = self.harness(https_proxy=f"http://127.0.0.1:{closed_port()}")
        answer = ok(self.request(h, "/v1/account/session"))
        self.assertEqual(answer["status"], 401)
        events = self.events(h, answer["traceId"])
        self.assertEqual([(e, c.get("transport")) for e, c in events],
                         [("auth.request_started", "native"), ("auth.request_failed", "system-proxy"),
                          ("auth.request_started", "native-direct"), ("auth.response_received", None)])
        failed = events[1][1]
        self.assertEqual((failed["stage"], failed["code"], failed["osError"], failed["safeToFallback"]),
                         ("connect", "CONNECT_ERROR", 111, False))

    def test_a_service_the_ca_bundle_does_not_vouch_for_is_a_tls_error(self):
        # An empty bundle setting means the system's trust store, which knows nothing of the test CA.
        h = self.harness(VELMORA_SERVICE_CA_BUNDLE="")
        refused = failure(self.request(h, "/v1/account/session"))
        self.assertEqual((refused["code"], refused["safeToFallback"]), ("TLS_ERROR", True))
        events = self.events(h, refused["traceId"])
        self.assertEqual(len(events), 2, "no direct retry after a TLS failure")
        self.assertEqual(events[1][1]["stage"], "connect")

    def test_nothing_listening_is_retried_directly_and_then_fails(self):
        h = self.harness(VELMORA_SERVICE_API_HOST=f"127.0.0.1:{closed_port()}")
        refused = failure(self.request(h, "/v1/account/session"))
        self.assertEqual((refused["code"], refused["safeToFallback"]), ("CONNECT_ERROR", False))
        self.assertEqual([c["transport"] for _, c in self.events(h, refused["traceId"])],
                         ["native", "system-proxy", "native-direct", "direct"])


class TimeOut(EngineCase):
    def test_an_answer_that_never_comes_times_out_without_a_retry(self):
        h = self.harness()
        self.service.fault(path="/v1/account/session", delay=27)
        refused = failure(self.request(h, "/v1/account/session", timeout=40))
        self.assertEqual((refused["code"], refused["safeToFallback"]), ("TIMEOUT", False))
        events = self.events(h, refused["traceId"])
        self.assertEqual(len(events), 2)
        self.assertEqual((events[1][1]["stage"], events[1][1]["code"]), ("send", "TIMEOUT"))
        self.assertGreaterEqual(events[1][1]["elapsedMs"], 24000)
        self.assertLess(events[1][1]["elapsedMs"], 30000)


class Account(EngineCase):
    def sign_in(self, h, phone):
        ok(self.request(h, "/v1/auth/sms/send", "POST", {"phone": phone, "deviceId": "test-device-0001"}))
        code = self.service.sms_code(phone)
        answer = ok(self.request(h, "/v1/auth/sms/verify", "POST",
                                 {"phone": phone, "code": code, "deviceId": "test-device-0001"}))
        self.assertEqual(answer["status"], 200)
        return json.loads(answer["body"])["data"], code

    def closed_account(self, h):
        h.send({"harness": "closed_account"})
        return h.next_where(lambda line: line.get("harness") == "closed_account")["ok"]

    def test_a_sign_in_answer_names_the_account_and_a_sign_out_forgets_it(self):
        h = self.harness()
        self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)
        session, code = self.sign_in(h, PHONE)
        ok(h.call("activate_account_data", window="main"))
        self.assertEqual(ok(h.call("account_data_scope")), profile_id(session["userId"]))
        ok(h.call("deactivate_account_data"))

        # A failed sign-in names nobody.
        wrong = ok(self.request(h, "/v1/auth/sms/verify", "POST",
                                {"phone": PHONE, "code": "000000", "deviceId": "test-device-0001"}))
        self.assertNotEqual(wrong["status"], 200)
        self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

        # The session answer of a bearer names its account.
        ok(self.request(h, "/v1/account/session", authorization="Bearer " + session["accessToken"]))
        ok(h.call("activate_account_data", window="main"))
        self.assertEqual(ok(h.call("account_data_scope")), profile_id(session["userId"]))

        ok(self.request(h, "/v1/auth/logout", "POST", {"refreshToken": session["refreshToken"]}))
        ok(h.call("deactivate_account_data"))
        self.assertEqual(h.call("activate_account_data", window="main").get("error"), NOT_SIGNED_IN)

        text = json.dumps(self.log(h), ensure_ascii=False)
        for secret in (session["accessToken"], session["refreshToken"], code, PHONE):
            self.assertNotIn(secret, text)

    def test_the_closure_record_is_set_only_for_the_signed_in_account(self):
        h = self.harness()
        other = self.service.sign_in_by_sms(OTHER_PHONE)
        mine, _ = self.sign_in(h, CLOSING_PHONE)

        # Another account's confirmed closure leaves the record empty.
        bearer = "Bearer " + other["accessToken"]
        challenge = json.loads(ok(self.request(h, "/v1/account/closure/send", "POST", {"deviceId": "d-1"},
                                               authorization=bearer))["body"])["data"]["challenge"]
        confirmed = ok(self.request(h, "/v1/account/closure/confirm", "POST",
                                    {"deviceId": "d-1", "challenge": challenge,
                                     "code": self.service.sms_code(OTHER_PHONE)}, authorization=bearer))
        self.assertEqual(json.loads(confirmed["body"])["data"]["closed"], True)
        self.assertIsNone(self.closed_account(h))

        bearer = "Bearer " + mine["accessToken"]
        challenge = json.loads(ok(self.request(h, "/v1/account/closure/send", "POST", {"deviceId": "d-1"},
                                               authorization=bearer))["body"])["data"]["challenge"]
        # A refused confirmation records nothing.
        ok(self.request(h, "/v1/account/closure/confirm", "POST",
                        {"deviceId": "d-1", "challenge": challenge, "code": "000000"}, authorization=bearer))
        self.assertIsNone(self.closed_account(h))
        ok(self.request(h, "/v1/account/closure/confirm", "POST",
                        {"deviceId": "d-1", "challenge": challenge, "code": self.service.sms_code(CLOSING_PHONE)},
                        authorization=bearer))
        record = self.closed_account(h)
        self.assertEqual(record["accountId"], mine["userId"])
        self.assertLess(record["ageMs"], 90000)

    def test_a_failed_closure_confirmation_is_never_safe_to_send_another_way(self):
        h = self.harness(VELMORA_SERVICE_API_HOST="velmora-nowhere.invalid")
        for path, safe in (("/v1/account/session", True), ("/v1/account/closure/confirm", False)):
            with self.subTest(path=path):
                method = "GET" if path == "/v1/account/session" else "POST"
                body = None if method == "GET" else {"deviceId": "d", "challenge": "c", "code": "000000"}
                refused = failure(self.request(h, path, method, body))
                self.assertEqual((refused["code"], refused["safeToFallback"]), ("DNS_ERROR", safe))


if __name__ == "__main__":
    unittest.main()
