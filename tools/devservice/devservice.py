#!/usr/bin/env python3
"""Runs the development account service: HTTPS on loopback with its own test CA.

Usage: devservice.py [--state DIR] [--host 127.0.0.1|::1|localhost] [--port N]
                     [--sms-cooldown SECONDS] [--access-ttl SECONDS]
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from service.certs import ensure_certificates  # noqa: E402
from service.files import private_dir  # noqa: E402
from service.server import LOOPBACK, DevServer, Service, tls_context  # noqa: E402


def default_state_dir():
    base = os.environ.get("XDG_STATE_HOME") or os.path.join(os.path.expanduser("~"), ".local", "state")
    return os.path.join(base, "velmora-devservice")


def main(argv=None):
    parser = argparse.ArgumentParser(description="velmora development account service (loopback only)")
    parser.add_argument("--state", default=default_state_dir(), help="state folder (certificates, accounts)")
    parser.add_argument("--host", default="127.0.0.1", help="127.0.0.1, ::1 or localhost")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--sms-cooldown", type=int, default=60, help="seconds between two codes to one phone")
    parser.add_argument("--access-ttl", type=int, default=3600, help="lifetime of an access token in seconds")
    args = parser.parse_args(argv)
    if args.host not in LOOPBACK:
        parser.error(f"refusing to listen on {args.host}: only 127.0.0.1, ::1 or localhost")
    if not 1 <= args.sms_cooldown <= 3600 or args.access_ttl < 1:
        parser.error("--sms-cooldown must be 1..3600 and --access-ttl at least 1")
    private_dir(args.state)
    ca_bundle, cert, key = ensure_certificates(args.state)
    service = Service(args.state, args.sms_cooldown, args.access_ttl)
    server = DevServer(args.host, args.port, service, tls_context(cert, key))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"devservice: CA bundle {ca_bundle}", flush=True)
    print(f"devservice: ready https://{shown}:{port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
