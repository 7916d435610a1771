"""The rail-width preview command through velmora-harness: its texts, in the order the checks run,
and what the overlay paints for the record it accepted."""

import unittest

from harness_client import Harness


def row(**changes):
    base = {"anchor": 300, "top": 100, "height": 24, "clipTop": 100, "clipBottom": 124,
            "corners": [6, 0, 0, 6], "background": 0x336699, "foreground": 0xFFFFFF, "label": "待办",
            "fontFamily": "Noto Sans", "fontSize": 11, "fontWeight": 600, "padding": 5, "add": False,
            "locked": False, "badge": None}
    base.update(changes)
    return base


def preview(width=80, rows=None, grows_right=False):
    return {"width": width, "scale": 1, "growsRight": grows_right, "rows": [row()] if rows is None else rows}


def painted(h):
    h.send({"harness": "rail_preview"})
    line = h.next_where(lambda line: line.get("harness") == "rail_preview")
    if "error" in line:
        raise AssertionError(line["error"])
    return line["ok"]


class RailWidthPreview(unittest.TestCase):
    def test_refusals_leave_nothing_drawn(self):
        refused = [
            ("calendar", preview(width=47.9), "仅主面板可预览页签宽度"),
            ("note-abc", None, "仅主面板可预览页签宽度"),
            ("main", preview(width=47.9), "无效的页签预览"),
            ("main", preview(width=144.1), "无效的页签预览"),
            ("main", preview(rows=[row()] * 65), "无效的页签预览"),
            ("main", preview(rows=[row(height=0)]), "无效的页签预览"),
            ("main", preview(rows=[row(label="字" * 683)]), "无效的页签预览"),  # 2049 bytes
        ]
        with Harness() as h:
            for window, record, text in refused:
                with self.subTest(window=window, record=record and record["width"]):
                    self.assertEqual(h.call("update_rail_width_preview", {"preview": record}, window=window).get("error"),
                                     text)
                    self.assertIsNone(painted(h))
            self.assertEqual(h.call("update_rail_width_preview", {"preview": {"width": 80}}, window="main")["error"],
                             "invalid args `preview` for command `update_rail_width_preview`: missing field `scale`")

    def test_a_preview_is_drawn_updated_and_closed(self):
        badge = {"count": 150, "edgeOffset": 4, "top": 96, "size": 14, "fontSize": 8,
                 "background": 0x3B30FF, "foreground": 0xFFFFFF}
        with Harness() as h:
            first = preview(rows=[row(badge=badge), row(top=130, clipTop=130, clipBottom=154, locked=True)],
                            grows_right=True)
            reply = h.call("update_rail_width_preview", {"preview": first}, window="main")
            self.assertEqual((reply.get("ok", "missing"), reply.get("error")), (None, None))
            drawn = painted(h)
            self.assertEqual(drawn["frame"], [264, 64, 152, 126])
            self.assertEqual([(r["label"], r["badge"], r["padlock"]) for r in drawn["rows"]],
                             [("待办", "99", False), ("待办", None, True)])

            self.assertIsNone(h.call("update_rail_width_preview", {"preview": preview(width=120)}, window="main")["ok"])
            self.assertEqual(painted(h)["rows"][0]["shape"], [36, 36, 120, 24])

            for closing in ({"preview": None}, {}):
                h.call("update_rail_width_preview", {"preview": preview()}, window="main")
                self.assertIsNone(h.call("update_rail_width_preview", closing, window="main")["ok"])
                self.assertIsNone(painted(h))


if __name__ == "__main__":
    unittest.main()
