"""Feedback requests and request diagnostics in velmora-harness against the development service
started by the test: the multipart body as the service receives it, the window rules, the events
wait held past the old 25-second limit on both roads, the connectivity probes and the reports."""

import base64
import glob
import json
import os
import re
import sys
import time
import unittest

from harness_client import Harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "devservice"))
from devservice_client import DevService  # noqa: E402

PHONE = "13800000000"
PROXY_VARIABLES = ("https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                   "no_proxy", "NO_PROXY")
PNG = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4


def ok(reply):
    if "error" in reply:
        raise AssertionError(f"unexpected error: {reply['error']}")
    return reply["ok"]


class ServiceCase(unittest.TestCase):
    service = None

    @classmethod
    def setUpClass(cls):
        cls.service = DevService().start()
        cls.token = cls.service.sign_in_by_sms(PHONE)["accessToken"]

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def setUp(self):
        self.service.control("DELETE", "faults")
        self.service.control("DELETE", "requests")

    def harness(self):
        settings = {"VELMORA_SERVICE_API_HOST": f"127.0.0.1:{self.service.port}",
                    "VELMORA_SERVICE_CA_BUNDLE": self.service.ca_bundle}
        settings.update({name: None for name in PROXY_VARIABLES})
        h = Harness(env=settings)
        self.addCleanup(h.close)
        return h

    def feedback(self, h, path, method="GET", window="main", **args):
        args.update({"path": path, "method": method})
        args.setdefault("authorization", "Bearer " + self.token)
        return h.call("feedback_http_request", args, window=window)

    def log_text(self, h):
        return "".join(open(p, encoding="utf-8").read() for p in glob.glob(os.path.join(h.home, "**", "velmora.log*"),
                                                                          recursive=True))


class Multipart(ServiceCase):
    def test_report_with_a_screenshot_arrives_as_sent_and_nothing_is_logged(self):
        h = self.harness()
        metadata = json.dumps({"kind": "problem", "title": "无法同步", "description": "细节"}, ensure_ascii=False)
        answer = ok(self.feedback(h, "/v1/feedback", "POST", idempotencyKey="report-0001", parts=[
            {"name": "metadata", "value": metadata},
            {"name": "attachment", "value": base64.b64encode(PNG).decode(), "filename": "截图 1.png",
             "mime": "image/png"},
        ]))
        self.assertEqual(set(answer), {"status", "body", "traceId"})
        self.assertEqual(answer["status"], 200, answer["body"])
        self.assertRegex(answer["traceId"], r"^[0-9a-f]{32}$")
        feedback_id = json.loads(answer["body"])["data"]["feedbackId"]

        [received] = self.service.requests()
        headers = {name.lower(): value for name, value in received["headers"]}
        boundary = re.fullmatch(r"multipart/form-data; boundary=(pemblor-[0-9a-f]{32})", headers["content-type"])
        self.assertIsNotNone(boundary, headers["content-type"])
        boundary = boundary.group(1)
        self.assertEqual((received["method"], received["path"]), ("POST", "/v1/feedback"))
        self.assertEqual(headers["authorization"], "Bearer " + self.token)
        self.assertEqual(headers["idempotency-key"], "report-0001")
        self.assertEqual(headers["x-pemblor-client-version"], "1.0.33")
        self.assertEqual(headers["accept"], "application/json")
        expected = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"metadata\"\r\n\r\n{metadata}\r\n"
                    f"--{boundary}\r\nContent-Disposition: form-data; name=\"attachment\"; filename=\"截图 1.png\"\r\n"
                    f"Content-Type: image/png\r\n\r\n").encode() + PNG + f"\r\n--{boundary}--\r\n".encode()
        self.assertEqual(base64.b64decode(received["bodyBase64"]), expected)

        # The stored screenshot comes back whole through the attachment path.
        listed = ok(self.feedback(h, "/v1/feedback"))
        item = next(i for i in json.loads(listed["body"])["data"]["items"] if i["feedbackId"] == feedback_id)
        attachment = ok(self.feedback(h, f"/v1/feedback/{feedback_id}/attachment/{item['attachments'][0]['id']}"))
        self.assertTrue(json.loads(attachment["body"])["data"]["src"].endswith(base64.b64encode(PNG).decode()))

        log = self.log_text(h)
        self.assertNotIn("/v1/feedback", log)
        self.assertNotIn(self.token, log)

    def test_refusals_send_nothing(self):
        h = self.harness()
        self.assertEqual(self.feedback(h, "/v1/feedback", window="settings").get("error"), "不允许的反馈请求")
        self.assertEqual(self.feedback(h, "/v1/feedback", "POST", parts=[
            {"name": "attachment", "value": "R0lGODlh", "filename": "a.gif", "mime": "image/gif"}]).get("error"),
            "附件格式不支持")
        self.assertEqual(self.feedback(h, "/v1/feedback", authorization="bearer " + self.token).get("error"),
                         "反馈登录凭据无效")
        unknown = self.feedback(h, "/v1/feedback", "POST", parts=[{"name": "content", "value": "x", "size": 1}])
        self.assertIn("unknown field `size`", unknown.get("error", ""))
        self.assertEqual(self.service.requests(), [])

    def test_answers_over_8_mib_and_statuses(self):
        h = self.harness()
        self.service.fault(path="/v1/feedback", oversize=8388609)
        self.assertEqual(self.feedback(h, "/v1/feedback").get("error"), "反馈响应超出限制")
        unauthorised = ok(self.feedback(h, "/v1/feedback", authorization="Bearer not-a-token"))
        self.assertEqual(unauthorised["status"], 401)


class EventsWait(ServiceCase):
    def test_a_wait_beyond_25_seconds_is_held_on_both_roads(self):
        h = self.harness()
        first = ok(self.feedback(h, "/v1/feedback/events?after="))
        revision = json.loads(first["body"])["data"]["revision"]
        path = f"/v1/feedback/events?after={revision}&wait=27"
        bearer = "Bearer " + self.token
        started = time.monotonic()
        for command in ("feedback_http_request", "auth_http_request"):
            h.send({"id": command, "command": command, "window": "main",
                    "args": {"path": path, "method": "GET", "authorization": bearer}})
        replies = {}
        while len(replies) < 2:
            line = h.next_where(lambda line: line.get("id") in ("feedback_http_request", "auth_http_request"),
                                timeout=60)
            replies[line["id"]] = line
        elapsed = time.monotonic() - started
        for command, reply in replies.items():
            answer = ok(reply)
            self.assertEqual(answer["status"], 200, command)
            self.assertEqual(json.loads(answer["body"])["data"]["revision"], revision, command)
        self.assertGreaterEqual(elapsed, 26.5)

    def test_a_wait_out_of_range_is_refused_before_sending(self):
        h = self.harness()
        for wait in ("0", "31", "05"):
            path = f"/v1/feedback/events?after=1&wait={wait}"
            self.assertEqual(self.feedback(h, path).get("error"), "不允许的反馈请求", wait)
        self.assertEqual(self.service.requests(), [])


class Diagnostics(ServiceCase):
    def test_probes_and_account_events(self):
        h = self.harness()
        empty = ok(h.call("get_account_verification_diagnostics", window="main"))
        self.assertEqual(empty["events"], [])
        trace = ok(h.call("auth_http_request", {"path": "/v1/account/session", "method": "GET"}, window="main"))["traceId"]
        self.assertIsNone(ok(h.call("record_auth_result", {"traceId": trace, "outcome": "http_error", "status": 401})))

        diagnostics = ok(h.call("get_auth_diagnostics", window="note-1"))
        checks = [(c["transport"], c["path"], c.get("status")) for c in diagnostics["connectivityChecks"]]
        self.assertEqual(checks, [("system-proxy", "/healthz", 200), ("system-proxy", "/readyz", 200),
                                  ("direct", "/healthz", 200), ("direct", "/readyz", 200)])
        self.assertEqual([e["event"] for e in diagnostics["events"]],
                         ["auth.request_started", "auth.response_received", "auth.response_processed"])

        report = ok(h.call("get_account_verification_diagnostics", {"tracePrefix": trace[:8]}, window="main"))
        self.assertEqual([e["context"].get("outcome") for e in report["events"]], [None, None, "http_error"])
        self.assertEqual(h.call("get_account_verification_diagnostics", {"tracePrefix": trace[:9]},
                                window="main").get("error"), "诊断编号无效")

    def test_environment_and_bundle(self):
        h = self.harness()
        environment = ok(h.call("get_feedback_environment", window="settings"))
        self.assertEqual(environment["webviewSource"], "system-webkit")
        self.assertRegex(environment["osVersion"], r"^([0-9.]{1,47}|unknown)$")
        self.assertEqual(h.call("get_feedback_environment", window="note-1").get("error"), "请在登录或设置页面提交反馈")

        self.assertEqual(h.call("export_diagnostics", window="main").get("error"),
                         "ACCOUNT_DATA_LOCKED: 请先登录并选择当前账号的数据空间")
        h.send({"harness": "sign_in", "accountId": "user-diagnostics"})
        h.next_where(lambda line: "harness" in line)
        ok(h.call("activate_account_data", window="main"))
        path = ok(h.call("export_diagnostics", window="main"))
        self.assertRegex(os.path.basename(path), r"^velmora-diagnostics-\d{8}-\d{6}-\d{3}\.json$")
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        with open(path, encoding="utf-8") as f:
            bundle = json.load(f)
        self.assertEqual(bundle["counts"]["todos"], 0)
        self.assertTrue(any(e["event"] == "app.session_started" for e in bundle["recentEvents"]))


if __name__ == "__main__":
    unittest.main()
