"""End-to-end tests of feedback in the real velmora against the development service: a report with a
screenshot reaches the service as multipart and the service's answer shows as "新回复"; a report
written while the service is down is kept and sent once it is back."""

import base64
import json
import os
import re
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "devservice"))
from devservice_client import DevService  # noqa: E402
from screenshots import save_screenshot  # noqa: E402
from sign_in_flows import check, expect_equal, point_at, sign_in_by_code  # noqa: E402

PHONE = "13800000000"

def png(width, height):
    """A small real PNG (a warm gradient): what a pasted screenshot looks like to the page."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(v for x in range(width) for v in (200, 120 + 2 * x, 80 + 3 * y))
                    for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


SCREENSHOT = png(48, 32)

PASTE_SCREENSHOT = """
const [selector, base64, name] = arguments;
const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
const data = new DataTransfer();
data.items.add(new File([bytes], name, {type: 'image/png'}));
const field = document.querySelector(selector);
field.focus();
field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
return true;
"""

TYPE_INTO = """
const [selector, text] = arguments;
const field = document.querySelector(selector);
field.value = text;
field.dispatchEvent(new Event('input', {bubbles: true}));
return true;
"""

CLICK = "document.querySelector(arguments[0]).click(); return true;"
TEXT_OF = "const el = document.querySelector(arguments[0]); return el ? el.textContent.trim() : null;"


def signed_in_session(ctx, service):
    """velmora pointed at the test's development service and signed in there by SMS code."""
    point_at(ctx, service)
    s = ctx.start_session()
    sign_in_by_code(ctx, s, service, PHONE)
    return s


def open_feedback_page(s):
    s.wait_for(lambda: s.find('[data-action="open-feedback"]'), timeout=30, what="the panel after sign-in")
    s.execute(CLICK, '[data-action="open-feedback"]')
    s.wait_for(lambda: s.find(".feedback-submit-button"), what="the feedback form")


def write_report(s, title, with_screenshot):
    s.execute(TYPE_INTO, 'input[name="title"]', title)
    s.execute(TYPE_INTO, 'textarea[name="description"]', "便签拖到第二块屏幕后无法再拖动。")
    if with_screenshot:
        s.execute(PASTE_SCREENSHOT, 'textarea[name="description"]', base64.b64encode(SCREENSHOT).decode(), "截屏.png")
        s.wait_for(lambda: s.find(".feedback-thumbnail"), what="the pasted screenshot")
    s.execute(CLICK, ".feedback-submit-button")
    s.wait_for(lambda: s.find(".feedback-result"), timeout=45, what="the result of the report")


def reports_received(service):
    return [r for r in service.requests() if r["method"] == "POST" and r["path"] == "/v1/feedback"]


def header(request, name):
    return next((value for key, value in request["headers"] if key.lower() == name.lower()), None)


def multipart_parts(request):
    """(headers text, content bytes) of each part, split at the boundary of its Content-Type."""
    content_type = header(request, "Content-Type") or ""
    match = re.fullmatch(r"multipart/form-data; boundary=(pemblor-[0-9a-f]{32})", content_type)
    check(match, f"the report is not multipart with the client's boundary: {content_type!r}")
    body = base64.b64decode(request["bodyBase64"])
    boundary = b"--" + match.group(1).encode()
    check(body.endswith(boundary + b"--\r\n"), "the multipart body does not end with its closing line")
    parts = []
    for chunk in body.split(boundary)[1:-1]:
        head, _, content = chunk[2:].partition(b"\r\n\r\n")
        parts.append((head.decode(), content[:-2]))
    return parts


def test_a_report_with_a_screenshot_reaches_the_service_and_its_answer_shows(ctx):
    with DevService() as service:
        s = signed_in_session(ctx, service)
        open_feedback_page(s)
        title = "便签窗口无法拖动"
        write_report(s, title, with_screenshot=True)
        expect_equal(s.execute(TEXT_OF, ".feedback-result h3"), "反馈已收到", "the result card")

        [report] = reports_received(service)
        check((header(report, "Idempotency-Key") or "").startswith("LOCAL-"), "the report has no idempotency key of its own")
        (metadata_head, metadata), (file_head, file_bytes) = multipart_parts(report)
        check('name="metadata"' in metadata_head, f"the first part is not the metadata: {metadata_head!r}")
        fields = json.loads(metadata)
        expect_equal((fields["kind"], fields["title"], fields["appVersion"]), ("problem", title, "1.0.33"), "the metadata")
        check("environment" in fields["diagnostics"], "the diagnostics carry no environment")
        expect_equal(file_head, 'Content-Disposition: form-data; name="attachment"; filename="截屏.png"\r\nContent-Type: image/png',
                     "the screenshot part's headers")
        expect_equal(file_bytes, SCREENSHOT, "the screenshot as received")

        s.execute(CLICK, ".feedback-result .feedback-primary-button")  # 查看这条反馈
        s.wait_for(lambda: s.find(".feedback-thread"), what="the report's thread")
        s.execute(CLICK, ".feedback-back-button")
        row = s.wait_for(lambda: s.execute("return document.querySelector('[data-feedback-id]')?.dataset.feedbackId;"),
                         what="the report in the history")
        service.reply(row, "已修复，下个版本生效。")
        # The inbox is waiting at the service: the answer wakes it, without a refresh of the page.
        s.wait_for(lambda: s.execute(TEXT_OF, f'[data-feedback-id="{row}"] .feedback-new-badge') == "新回复", timeout=40,
                   what='"新回复" on the answered report')
        save_screenshot(ctx, s, "new-reply")


def test_a_report_written_while_the_service_is_down_is_kept_and_sent_when_it_returns(ctx):
    with DevService() as service:
        s = signed_in_session(ctx, service)
        open_feedback_page(s)
        service.stop()
        title = "断网时提交的反馈"
        write_report(s, title, with_screenshot=False)
        expect_equal(s.execute(TEXT_OF, ".feedback-result h3"), "反馈已保存到本机", "the result card")
        expect_equal(s.execute(TEXT_OF, ".feedback-queued"), "本机待提交 1 条", "the count of kept reports")
        save_screenshot(ctx, s, "kept")

        service.start()
        # The first retry is due 15 s after the failure; the network coming back sends what is due.
        time.sleep(15.5)
        s.execute("window.dispatchEvent(new Event('online')); return true;")
        s.wait_for(lambda: any(json.loads(multipart_parts(r)[0][1])["title"] == title for r in reports_received(service)),
                   timeout=30, interval=0.5, what="the kept report at the service")


TESTS = [
    test_a_report_with_a_screenshot_reaches_the_service_and_its_answer_shows,
    test_a_report_written_while_the_service_is_down_is_kept_and_sent_when_it_returns,
]
