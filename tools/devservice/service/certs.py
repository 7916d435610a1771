"""The test CA and the localhost server certificate, made with the openssl command line."""
import os
import secrets
import subprocess

from .files import private_dir

SERVER_NAMES = "DNS:localhost,IP:127.0.0.1,IP:::1"


def _openssl(*args):
    # umask 077 so that no key file is ever readable by others, not even for an instant.
    old = os.umask(0o077)
    try:
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    finally:
        os.umask(old)


def ensure_certificates(state_dir):
    """Returns (CA bundle path, server certificate path, server key path), making what is missing."""
    folder = os.path.join(state_dir, "tls")
    private_dir(folder)
    ca_key, ca_cert = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, cert = os.path.join(folder, "server.key"), os.path.join(folder, "server.pem")
    if not (os.path.exists(ca_key) and os.path.exists(ca_cert)):
        for stale in (ca_key, ca_cert, key, cert):
            if os.path.exists(stale):
                os.unlink(stale)
        _openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                 "-keyout", ca_key, "-out", ca_cert, "-days", "3650",
                 "-subj", "/CN=velmora devservice test CA",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    if not (os.path.exists(key) and os.path.exists(cert)):
        csr, ext = os.path.join(folder, "server.csr"), os.path.join(folder, "server.ext")
        with open(ext, "w") as f:
            f.write(f"subjectAltName={SERVER_NAMES}\nbasicConstraints=critical,CA:FALSE\n"
                    "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
                    "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n")
        try:
            _openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                     "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
            _openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key,
                     "-set_serial", "0x" + secrets.token_hex(16), "-days", "825",
                     "-out", cert, "-extfile", ext)
        finally:
            for tmp in (csr, ext):
                if os.path.exists(tmp):
                    os.unlink(tmp)
    for path in (ca_key, ca_cert, key, cert):
        os.chmod(path, 0o600)
    return ca_cert, cert, key
