"""Screenshots an end-to-end test keeps among its artefacts: the folder of the test's program output
(run.py --logs names it; `make test` keeps it in build/e2e-artefacts), one PNG per call, named after
the test and the step, so that a run can be looked at afterwards.

WebKitWebDriver takes a screenshot only after the page's next rendering update, and a page that is
not changing (no animation, no caret) under Xvfb's software rendering never has one: the request
would wait for ever. So while the screenshot is taken, a one-pixel mark in the top-left corner is
repainted every frame, alternating between two fully transparent colours, which draws nothing."""

import base64
import os

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

START_REPAINTING = """
const mark = document.createElement('div');
mark.setAttribute('data-e2e-repaint', '');
mark.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647;'
  + 'background-color:rgba(0,0,0,0)';
document.documentElement.appendChild(mark);
let frame = 0;
const step = () => {
  if (!mark.isConnected) return;
  frame += 1;
  mark.style.backgroundColor = frame % 2 ? 'rgba(255,255,255,0)' : 'rgba(0,0,0,0)';
  requestAnimationFrame(step);
};
requestAnimationFrame(step);
return true;
"""

STOP_REPAINTING = "document.querySelectorAll('[data-e2e-repaint]').forEach((mark) => mark.remove()); return true;"


def save_screenshot(ctx, s, name):
    """Saves what the session's current window shows as <test>-<name>.png and answers the path. A
    screenshot that does not come is a failure of the test, like any other WebDriver request."""
    s.execute(START_REPAINTING)
    try:
        picture = base64.b64decode(s.get("/screenshot"))
    finally:
        s.execute(STOP_REPAINTING)
    if not picture.startswith(PNG_SIGNATURE):
        raise AssertionError(f"the screenshot {name} is not a PNG")
    path = os.path.join(ctx.artefacts, f"{ctx.name}-{name}.png")
    with open(path, "wb") as f:
        f.write(picture)
    return path
