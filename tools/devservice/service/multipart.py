"""multipart/form-data bodies as the feedback client sends them (RFC 7578)."""
import re

from .api import invalid_input

DISPOSITION = re.compile(r'form-data; name="([^"]*)"(?:; filename="([^"]*)")?\s*$')


def parse(content_type, body: bytes):
    """Returns a list of {"name", "filename" (or None), "mime" (or None), "data"}."""
    match = re.match(r"multipart/form-data;\s*boundary=(\S+)$", content_type or "")
    if not match:
        raise invalid_input("反馈内容应为 multipart/form-data")
    delimiter = b"--" + match.group(1).strip('"').encode()
    if not body.startswith(delimiter + b"\r\n") or not body.endswith(delimiter + b"--\r\n"):
        raise invalid_input("multipart 边界不完整")
    inner = body[len(delimiter) + 2:-(len(delimiter) + 4)]
    if not inner.endswith(b"\r\n"):
        raise invalid_input("multipart 边界不完整")
    parts = []
    # The CR LF before the closing delimiter belongs to it, not to the last value.
    for chunk in inner[:-2].split(b"\r\n" + delimiter + b"\r\n"):
        head, sep, data = chunk.partition(b"\r\n\r\n")
        if not sep:
            raise invalid_input("multipart 段落缺少头部")
        headers = {}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            key, _, value = line.partition(":")
            headers[key.strip().lower()] = value.strip()
        disposition = DISPOSITION.match(headers.get("content-disposition", ""))
        if not disposition:
            raise invalid_input("multipart 段落缺少名称")
        parts.append({"name": disposition.group(1), "filename": disposition.group(2),
                      "mime": headers.get("content-type"), "data": data})
    return parts
