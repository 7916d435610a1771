"""A small W3C WebDriver client over urllib, plus what every end-to-end run needs: a private
environment per test, WebKitWebDriver started and stopped by pid. Python 3.11 standard library only."""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

REQUEST_TIMEOUT = 30.0


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class IsolatedEnv:
    """A temporary HOME with its own XDG folders (runtime folder 0700) and the headless settings."""

    def __init__(self, prefix="velmora-e2e-"):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.root, "home")
        self.data = os.path.join(self.home, ".local", "share")
        self.config = os.path.join(self.home, ".config")
        self.cache = os.path.join(self.home, ".cache")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.data, self.config, self.cache, self.runtime):
            os.makedirs(folder, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": self.data,
            "XDG_CONFIG_HOME": self.config,
            "XDG_CACHE_HOME": self.cache,
            "XDG_RUNTIME_DIR": self.runtime,
            "NO_AT_BRIDGE": "1",
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        })

    @property
    def log_path(self):
        return os.path.join(self.data, "Pemblor", "logs", "velmora.log")

    def log_events(self):
        try:
            with open(self.log_path, encoding="utf-8") as f:
                lines = f.readlines()
        except FileNotFoundError:
            return []
        events = []
        for line in lines:
            try:
                events.append(json.loads(line))
            except ValueError:
                pass  # a line still being written
        return events

    def kill_leftovers(self):
        """Kills processes that still run with this environment's HOME (a browser the driver left)."""
        marker = ("HOME=" + self.home).encode()
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) == os.getpid():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if marker not in f.read().split(b"\0"):
                        continue
                os.kill(int(pid), signal.SIGKILL)
            except (OSError, ProcessLookupError):
                pass

    def remove(self):
        self.kill_leftovers()
        shutil.rmtree(self.root, ignore_errors=True)


class Driver:
    """WebKitWebDriver on a free port, in the given environment; stopped by its pid."""

    def __init__(self, env, log_file):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                     stdout=log_file, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while True:
            try:
                request("GET", self.base + "/status", timeout=2)
                return
            except (OSError, WebDriverError):
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    self.stop()
                    raise WebDriverError("WebKitWebDriver did not start")
                time.sleep(0.05)

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


def request(method, url, body=None, timeout=REQUEST_TIMEOUT):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(url, data=data, method=method,
                                 headers={"Content-Type": "application/json; charset=utf-8"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as resp:
            payload = resp.read()
    except urllib.error.HTTPError as e:
        text = e.read().decode(errors="replace")
        try:
            value = json.loads(text).get("value", {})
            raise WebDriverError(f"{method} {url}: {value.get('error')}: {value.get('message')}") from None
        except ValueError:
            raise WebDriverError(f"{method} {url}: HTTP {e.code}: {text[:200]}") from None
    return json.loads(payload or b"{}").get("value")


class Session:
    def __init__(self, driver, binary, args):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        value = request("POST", driver.base + "/session", caps)
        self.id = value["sessionId"]
        self.base = f"{driver.base}/session/{self.id}"

    def get(self, path):
        return request("GET", self.base + path)

    def post(self, path, body=None):
        return request("POST", self.base + path, {} if body is None else body)

    def delete(self, path=""):
        return request("DELETE", self.base + path)

    def execute(self, script, *args):
        return self.post("/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self.post("/execute/async", {"script": script, "args": list(args)})

    def find(self, css):
        """The first element matching `css`, or None."""
        elements = self.post("/elements", {"using": "css selector", "value": css})
        return elements[0] if elements else None

    def wait_for(self, probe, timeout=15.0, interval=0.05, what="condition"):
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(interval)

    def close(self):
        try:
            self.delete()
        except (OSError, WebDriverError):
            pass
