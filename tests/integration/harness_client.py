"""Drives velmora-harness as a child process: JSON lines in, JSON lines out, each run in its own
temporary home. Python 3.11 standard library only."""

import json
import os
import queue
import subprocess
import tempfile
import threading
import time

HARNESS = os.environ.get("VELMORA_HARNESS", "build/bin/velmora-harness")
TIMEOUT = 20.0


class Harness:
    def __init__(self, home=None, env=None):
        """`env`: variables set (a value of None removes one) over this process's environment."""
        self._tmp = None
        if home is None:
            self._tmp = tempfile.TemporaryDirectory(prefix="velmora-harness-")
            home = os.path.join(self._tmp.name, "home")
        self.home = home
        environment = dict(os.environ)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.proc = subprocess.Popen(
            [HARNESS, "--home", home],
            env=environment,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        self.lines = queue.Queue()
        self.raw_lines = []
        self.stderr = b""
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._err_reader = threading.Thread(target=self._read_err, daemon=True)
        self._err_reader.start()
        self.seen = []

    def _read(self):
        for raw in self.proc.stdout:
            self.raw_lines.append(raw)
            try:
                self.lines.put(json.loads(raw))
            except ValueError:
                self.lines.put({"__not_json__": raw.decode(errors="replace")})
        self.lines.put(None)

    def _read_err(self):
        self.stderr = self.proc.stderr.read()

    def send_raw(self, text):
        self.proc.stdin.write(text.encode() + b"\n")
        self.proc.stdin.flush()

    def send(self, obj):
        self.send_raw(json.dumps(obj, ensure_ascii=False))

    def call(self, command, args=None, window=None, id=None):
        """Sends one command and returns its reply line (other lines seen meanwhile are kept)."""
        msg = {"id": id if id is not None else f"c{time.monotonic_ns()}", "command": command}
        if args is not None:
            msg["args"] = args
        if window is not None:
            msg["window"] = window
        self.send(msg)
        return self.next_where(lambda line: "id" in line and line["id"] == msg["id"])

    def next_line(self, timeout=TIMEOUT):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"no line from the harness within {timeout} s; seen {self.seen}")
        if line is None:
            raise AssertionError(f"the harness ended early; stderr: {self.stderr.decode(errors='replace')}")
        self.seen.append(line)
        return line

    def next_where(self, predicate, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            line = self.next_line(max(0.01, deadline - time.monotonic()))
            if predicate(line):
                return line

    def finish(self, timeout=TIMEOUT):
        """Closes the input and returns (exit status, the lines written after that)."""
        self.proc.stdin.close()
        status = self.proc.wait(timeout=timeout)
        self._reader.join(timeout)
        rest = []
        while True:
            line = self.lines.get_nowait()
            if line is None:
                break
            rest.append(line)
        self.seen.extend(rest)
        return status, rest

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._reader.join(TIMEOUT)
        self._err_reader.join(TIMEOUT)
        for pipe in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                pipe.close()
            except OSError:
                pass
        if self._tmp is not None:
            self._tmp.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
