"""The rail-width preview overlay in the real program under openbox: it stands above the main
window, lets clicks through to the page below, paints what it was sent (a badge of 150 reads "99",
pixel for pixel the same as a badge of 99), and closes by itself once no button is held.

The overlay's painting is read from the PNG the program writes on each update when
VELMORA_RAIL_PREVIEW_PNG names a file; the stacking and the pointer from the X server."""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import time
import zlib

from desktop import wait_for_window
from panel_surface_tests import wait_for_the_login_surface

COMMAND = "update_rail_width_preview"
ROW_FILL = (0x33, 0x66, 0x99)
BADGE_FILL = (255, 0, 0)

RECORD_CLICKS = """
window.__e2eClicks = [];
document.addEventListener('mousedown', (e) => window.__e2eClicks.push([e.clientX, e.clientY]), true);
return true;
"""


def packed(rgb):
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16


def preview(count):
    """One 40 pt tab at page (40, 60), 120 wide and growing right, with a badge on its far edge."""
    return {"width": 120, "scale": 1, "growsRight": True, "rows": [{
        "anchor": 40, "top": 60, "height": 40, "clipTop": 60, "clipBottom": 100, "corners": [8, 8, 8, 8],
        "background": packed(ROW_FILL), "foreground": 0xFFFFFF, "label": "待办事项", "fontFamily": "No Such Font",
        "fontSize": 13, "fontWeight": 600, "padding": 6, "add": False, "locked": True,
        "badge": {"count": count, "edgeOffset": -20, "top": 50, "size": 30, "fontSize": 16,
                  "background": packed(BADGE_FILL), "foreground": 0xFFFFFF}}]}


# The overlay's frame in page points: 36 around the tab; the badge's box within it.
FRAME = (40 - 36, 60 - 36, 120 + 72, 40 + 72)
BADGE_BOX = (36 + 120 - 20, 50 - 24, 30, 30)


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _ShapeRect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class X:
    """The few Xlib calls the test needs: the root's children in stacking order, their geometry."""

    def __init__(self, env):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_Attributes)]
        x.XFree.argtypes = [ctypes.c_void_p]
        ulong_p, int_p = ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)
        x.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p, int_p, int_p, int_p, int_p,
                                    ctypes.POINTER(ctypes.c_uint)]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # Windows come and go between a listing and a reading: a vanished one is an answer, not a
        # reason for Xlib's default handler to end the test process.
        self._ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._ignore_errors)
        self.x = x
        self.display = x.XOpenDisplay(env["DISPLAY"].encode())
        if not self.display:
            raise AssertionError("cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)

    def tree(self, window):
        """(parent, children bottom to top)."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return 0, []
        found = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return parent.value, found

    def attributes(self, window):
        a = _Attributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(a)):
            return None
        return a

    def bounding_shape(self, window):
        """The window's bounding shape as (x, y, width, height) rectangles in its own coordinates."""
        xext = ctypes.CDLL(ctypes.util.find_library("Xext"))
        xext.XShapeGetRectangles.restype = ctypes.POINTER(_ShapeRect)
        xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        count, ordering = ctypes.c_int(), ctypes.c_int()
        rects = xext.XShapeGetRectangles(self.display, window, 0, ctypes.byref(count), ctypes.byref(ordering))
        found = [(rects[i].x, rects[i].y, rects[i].width, rects[i].height) for i in range(count.value)]
        if rects:
            self.x.XFree(rects)
        return found

    def top_level_under_pointer(self):
        """The child of the root that takes the pointer where it is (input shapes count)."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        n = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        self.x.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child),
                             *(ctypes.byref(v) for v in n), ctypes.byref(mask))
        return child.value

    def viewable_at(self, rect):
        """The viewable override-redirect children of the root with exactly this frame, bottom to top."""
        found = []
        for child in self.tree(self.root)[1]:
            a = self.attributes(child)
            if a and a.map_state == 2 and a.override_redirect and (a.x, a.y, a.width, a.height) == rect:
                found.append(child)
        return found

    def close(self):
        self.x.XCloseDisplay(self.display)


def xdotool(ctx, *args):
    out = subprocess.run(["xdotool", *args], env=ctx.env.env, capture_output=True, text=True, timeout=10, check=True)
    return out.stdout


def read_png(path):
    """(width, height, RGBA bytes) of an 8-bit RGBA, non-interlaced PNG (what cairo writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise AssertionError(f"unexpected PNG format {(depth, colour, interlace)}")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, out, previous = zlib.decompress(idat), width * 4, bytearray(), bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out += line
        previous = line
    return width, height, bytes(out)


def pixel(image, x, y):
    width, _, raw = image
    i = (y * width + x) * 4
    return tuple(raw[i:i + 4])


def differing_pixels(a, b):
    width = a[0]
    return [(i // 4 % width, i // 4 // width) for i in range(0, len(a[2]), 4) if a[2][i:i + 4] != b[2][i:i + 4]]


def preview_stands_above_main_passes_clicks_and_draws_99(ctx, h, scale):
    """X sees points times `scale`; the page and the painted PNG keep to points. At double scale the
    screen is 640 × 400 points, so every point used lies within 460 × 200 of the login form."""
    ctx.env.env["GDK_SCALE"] = str(scale)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=ctx.env.env, stdout=ctx.log_file, stderr=subprocess.STDOUT)
    ctx.children.append(wm)
    png = os.path.join(ctx.env.root, "rail-preview.png")
    ctx.env.env["VELMORA_RAIL_PREVIEW_PNG"] = png
    s = ctx.start_session()
    wait_for_the_login_surface(ctx, h, s, wait_for_window("^Pemblor$", ctx.env.env, 10), scale)
    h.check(s.execute(RECORD_CLICKS), "recording the page's clicks")
    origin = h.invoke(s, "plugin:window|inner_position", {"label": "main"})["ok"]
    ox, oy = origin["x"], origin["y"]

    def on_screen(px, py):
        """The X position of a page point."""
        return str(ox + px * scale), str(oy + py * scale)

    x = X(ctx.env.env)
    try:
        # The main window lets the mouse through while the pointer is outside it; it takes it again
        # at its next docking round once the pointer is over it.
        xdotool(ctx, "mousemove", "--sync", *on_screen(300, 150))
        h.wait_until(x.top_level_under_pointer, 2, "the main window under the pointer")
        main = x.top_level_under_pointer()

        # Refused before anything is drawn.
        h.expect_equal(h.invoke(s, COMMAND, {"preview": {**preview(1), "width": 144.1}}), {"error": "无效的页签预览"},
                       "a width beyond 144")
        h.check(not os.path.exists(png), "a refused preview painted something")

        expected_frame = (ox + FRAME[0] * scale, oy + FRAME[1] * scale, FRAME[2] * scale, FRAME[3] * scale)
        h.expect_equal(h.invoke(s, COMMAND, {"preview": preview(150)}), {"ok": None}, "a preview with a badge of 150")
        overlays = x.viewable_at(expected_frame)
        h.expect_equal(len(overlays), 1, "overlay windows at the preview's frame")
        overlay = overlays[0]
        stack = x.tree(x.root)[1]
        h.check(stack.index(overlay) > stack.index(main), "the overlay is not above the main window")
        # No compositor here: the window takes the shape of the tab, so its margin shows nothing.
        # The shape reaches the X server after the window is mapped, so it is read until it holds.
        def shaped_to_the_tab():
            shape = x.bounding_shape(overlay)
            covers = lambda px, py: any(rx <= px * scale < rx + rw and ry <= py * scale < ry + rh
                                        for rx, ry, rw, rh in shape)
            return covers(36 + 2, 36 + 20) and not covers(3, 3)
        h.wait_until(shaped_to_the_tab, 3, "the overlay shaped to its tab")

        # A click on the painted tab reaches the page below; the overlay was up before and after it.
        # The pointer is placed first, so that the update, the reading and the click follow closely.
        xdotool(ctx, "mousemove", "--sync", *on_screen(100, 80))
        h.expect_equal(h.invoke(s, COMMAND, {"preview": preview(150)}), {"ok": None}, "the preview again")
        under = x.top_level_under_pointer()
        xdotool(ctx, "click", "1")
        h.expect_equal(under, main, "the top-level taking the pointer over the overlay")
        h.check(overlay in x.viewable_at(expected_frame), "the overlay closed before the click was checked")
        h.wait_until(lambda: s.execute("return window.__e2eClicks") == [[100, 80]], 10, "the click on the page")

        with_150 = read_png(png)
        h.expect_equal(with_150[:2], FRAME[2:], "the painted size")
        h.expect_equal(pixel(with_150, 3, 3)[3], 0, "the margin's alpha")
        h.expect_equal(pixel(with_150, 36 + 2, 36 + 20), (*ROW_FILL, 255), "the tab's fill at its left edge")
        h.expect_equal(pixel(with_150, BADGE_BOX[0] + 15, BADGE_BOX[1] + 3), (*BADGE_FILL, 255), "the badge's fill")
        h.expect_equal(h.invoke(s, COMMAND, {"preview": preview(99)}), {"ok": None}, "a badge of 99")
        with_99 = read_png(png)
        h.expect_equal(differing_pixels(with_150, with_99), [], "pixels differing between 150 and 99")
        h.expect_equal(h.invoke(s, COMMAND, {"preview": preview(98)}), {"ok": None}, "a badge of 98")
        changed = differing_pixels(with_99, read_png(png))
        h.check(changed, "98 is painted like 99")
        bx, by, bw, bh = BADGE_BOX
        h.check(all(bx <= px < bx + bw and by <= py < by + bh for px, py in changed),
                "98 and 99 differ outside the badge")

        # A held button keeps the overlay past 1.5 s; released, it closes by itself.
        xdotool(ctx, "mousemove", "--sync", *on_screen(300, 160))
        xdotool(ctx, "mousedown", "1")
        try:
            time.sleep(2.5)
            h.check(x.viewable_at(expected_frame), "the overlay closed while a button was held")
        finally:
            xdotool(ctx, "mouseup", "1")
        h.wait_until(lambda: not x.viewable_at(expected_frame), 5, "the overlay to close after the release")

        started = time.monotonic()
        h.expect_equal(h.invoke(s, COMMAND, {"preview": preview(3)}), {"ok": None}, "a last preview")
        h.wait_until(lambda: not x.viewable_at(expected_frame), 6, "the overlay to close by itself")
        h.check(time.monotonic() - started >= 1.5, "the overlay closed within 1.5 s of its last update")
    finally:
        x.close()


def test_rail_preview_stands_above_main_passes_clicks_and_draws_99(ctx, h):
    preview_stands_above_main_passes_clicks_and_draws_99(ctx, h, 1)


def test_rail_preview_at_double_scale(ctx, h):
    preview_stands_above_main_passes_clicks_and_draws_99(ctx, h, 2)


TESTS = [test_rail_preview_stands_above_main_passes_clicks_and_draws_99, test_rail_preview_at_double_scale]
