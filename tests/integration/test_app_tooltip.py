"""The application tooltip commands through velmora-harness: they check their arguments and draw nothing."""

import unittest

from harness_client import Harness

INVALID = "无效的提示内容"
NOT_A_WINDOW = "current webview is not a WebviewWindow"


def answer(reply):
    """("ok", value) or ("error", text) of a reply line."""
    return ("ok", reply["ok"]) if "ok" in reply else ("error", reply.get("error"))


def show(h, text="保存", x=10.5, y=20, window="main"):
    reply = h.call("show_app_tooltip", {"text": text, "x": x, "y": y, "bg": 4294967295, "fg": 255}, window=window)
    return answer(reply)


class AppTooltip(unittest.TestCase):
    def test_show_answers_null_up_to_2000_bytes_and_refuses_longer_texts(self):
        with Harness() as h:
            self.assertEqual(show(h, text="a" * 2000), ("ok", None))
            self.assertEqual(show(h, text="a" * 2001), ("error", INVALID))
            # Bytes, not characters: 667 three-byte characters are 2,001 bytes.
            self.assertEqual(show(h, text="提" * 666), ("ok", None))
            self.assertEqual(show(h, text="提" * 667), ("error", INVALID))

    def test_show_refuses_a_position_that_is_not_a_number(self):
        with Harness() as h:
            for x, y in ((None, 1), (1, None)):
                self.assertEqual(show(h, x=x, y=y), ("error", INVALID), (x, y))

    def test_both_need_a_calling_window(self):
        with Harness() as h:
            self.assertEqual(answer(h.call("hide_app_tooltip", window="note-n1")), ("ok", None))
            self.assertEqual(show(h, window=None), ("error", NOT_A_WINDOW))
            self.assertEqual(answer(h.call("hide_app_tooltip")), ("error", NOT_A_WINDOW))


if __name__ == "__main__":
    unittest.main()
