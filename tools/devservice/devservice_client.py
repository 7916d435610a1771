"""Starts the development service for tests and talks to it.

    with DevService() as service:              # a temporary state folder, a free port
        session = service.sign_in_by_sms("13800000000")
        status, answer = service.request("GET", "/v1/account/session", bearer=session["accessToken"])
"""
import http.client
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "devservice.py")


class DevService:
    def __init__(self, state_dir=None, sms_cooldown=60, access_ttl=3600, host="127.0.0.1"):
        self._own_state = state_dir is None
        self.state_dir = state_dir or tempfile.mkdtemp(prefix="velmora-devservice-")
        self.host, self.sms_cooldown, self.access_ttl = host, sms_cooldown, access_ttl
        self.process, self.port, self.ca_bundle = None, None, None
        self.output = []  # console lines, SMS codes included

    @property
    def url(self):
        return f"https://{'[::1]' if self.host == '::1' else self.host}:{self.port}"

    def start(self, timeout=20):
        """Starts on a free port the first time, and on the same port again after a stop, so that a
        client pointed at it finds it back."""
        self.output.clear()
        self.process = subprocess.Popen(
            [sys.executable, SCRIPT, "--state", self.state_dir, "--host", self.host, "--port", str(self.port or 0),
             "--sms-cooldown", str(self.sms_cooldown), "--access-ttl", str(self.access_ttl)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        ready = threading.Event()

        def drain():
            for line in self.process.stdout:
                line = line.rstrip("\n")
                self.output.append(line)
                if line.startswith("devservice: CA bundle "):
                    self.ca_bundle = line[len("devservice: CA bundle "):]
                elif line.startswith("devservice: ready https://"):
                    self.port = int(line.rsplit(":", 1)[1])
                    ready.set()
            ready.set()

        self._drain = threading.Thread(target=drain, daemon=True)
        self._drain.start()
        if not ready.wait(timeout) or self.port is None:
            self.stop()
            raise RuntimeError("devservice did not start:\n" + "\n".join(self.output))
        deadline = time.monotonic() + timeout
        while self.request("GET", "/readyz")[0] != 200:
            if time.monotonic() > deadline:
                raise RuntimeError("devservice is not ready")
            time.sleep(0.05)
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self._drain.join(5)
            self.process.stdout.close()
        self.process = None

    def restart(self):
        self.stop()
        return self.start()

    def close(self):
        self.stop()
        if self._own_state:
            shutil.rmtree(self.state_dir, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    def ssl_context(self):
        return ssl.create_default_context(cafile=self.ca_bundle)

    def request(self, method, path, body=None, headers=None, bearer=None, timeout=40):
        """(status, decoded JSON answer or raw bytes, response headers). A dict body is sent as JSON."""
        headers = dict(headers or {})
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
            headers.setdefault("Content-Type", "application/json")
        if bearer:
            headers["Authorization"] = "Bearer " + bearer
        connection = http.client.HTTPSConnection(self.host, self.port, timeout=timeout, context=self.ssl_context())
        try:
            connection.request(method, path, body=body, headers=headers)
            response = connection.getresponse()
            raw = response.read()
            try:
                answer = json.loads(raw)
            except ValueError:
                answer = raw
            return response.status, answer, response.headers
        finally:
            connection.close()

    def control(self, method, name, body=None):
        status, answer, _ = self.request(method, "/__control/" + name, body)
        if status != 200:
            raise RuntimeError(f"control {method} {name}: {status} {answer}")
        return answer["data"]

    def fault(self, **fault):
        """Scripts the next answer of a path: status, body, headers, delay, drop, oversize, redirect, times."""
        self.control("POST", "faults", fault)

    def requests(self):
        return self.control("GET", "requests")["requests"]

    def sms_code(self, phone):
        return self.control("GET", "sms?phone=" + phone)["code"]

    def reset(self):
        self.control("POST", "reset")

    def reply(self, feedback_id, content):
        return self.control("POST", f"feedback/{feedback_id}/reply", {"content": content})

    def sign_in_by_sms(self, phone, device_id="test-device-0001"):
        status, answer, _ = self.request("POST", "/v1/auth/sms/send", {"phone": phone, "deviceId": device_id})
        if status != 200:
            raise RuntimeError(f"sms/send: {status} {answer}")
        status, answer, _ = self.request("POST", "/v1/auth/sms/verify",
                                         {"phone": phone, "code": self.sms_code(phone), "deviceId": device_id})
        if status != 200:
            raise RuntimeError(f"sms/verify: {status} {answer}")
        return answer["data"]
