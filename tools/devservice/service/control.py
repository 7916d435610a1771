"""What tests script and read: faults for the next answers of a path, and the requests received."""
import base64
import threading

FAULT_KEYS = {"path", "method", "status", "body", "headers", "delay", "drop", "oversize", "redirect", "times"}


class Faults:
    """Scripted answers, each used for the next `times` requests to its path (and method, when given)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.pending = []

    def add(self, fault):
        unknown = set(fault) - FAULT_KEYS
        if unknown or not isinstance(fault.get("path"), str):
            raise ValueError(f"a fault needs a path and only the keys {sorted(FAULT_KEYS)}")
        fault = dict(fault, times=int(fault.get("times", 1)))
        with self.lock:
            self.pending.append(fault)

    def clear(self):
        with self.lock:
            self.pending.clear()

    def take(self, method, path, target):
        """The first fault for this request; `path` may name the bare path or the whole target."""
        with self.lock:
            for fault in self.pending:
                if fault["path"] in (path, target) and fault.get("method", method) == method:
                    fault["times"] -= 1
                    if fault["times"] <= 0:
                        self.pending.remove(fault)
                    return fault
        return None


class RequestLog:
    def __init__(self):
        self.lock = threading.Lock()
        self.entries = []

    def add(self, method, target, headers, body: bytes):
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            text = None
        with self.lock:
            self.entries.append({"method": method, "path": target, "headers": headers,
                                 "body": text, "bodyBase64": base64.b64encode(body).decode()})

    def read(self):
        with self.lock:
            return list(self.entries)

    def clear(self):
        with self.lock:
            self.entries.clear()
