#!/usr/bin/env python3
"""Draws the web page's home-screen icons (the red lip on the game's sky) into
src/app/web/icons/ with the shapes of make_ui_sprites.py. A maskable icon keeps its picture
inside the middle 80%, which every launcher's mask leaves whole.

Standard library only. Run from the repository root:
    python3 tools/make_web_icons.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ui_sprites as ui  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "web", "icons")
SKY_TOP, SKY_BOTTOM = ui.hexc("#8cc7f2"), ui.hexc("#5aa6e0")
LIP, LIP_DARK = ui.hexc("#ff3b5c"), ui.hexc("#c4123a")


def icon(size):
    # The lip is drawn at 70% of the icon over a full-bleed sky, so a round or squircle mask
    # crops only sky.
    lip = ui.lip_picture(int(size * 0.7), LIP, LIP_DARK)
    sky = ui.vertical(SKY_TOP, SKY_BOTTOM, 0, size)
    inset = (size - len(lip)) // 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            base = sky(x + 0.5, y + 0.5)
            ly, lx = y - inset, x - inset
            if 0 <= ly < len(lip) and 0 <= lx < len(lip):
                base = ui.over(base, lip[ly][lx])
            row.append(base)
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    ui.SS = 2  # the icons are large; edges stay smooth at two samples a side
    for size in (192, 512):
        path = os.path.join(OUT, "icon-%d.png" % size)
        ui.write_png(path, size, size, icon(size))
        print("wrote", path)


if __name__ == "__main__":
    main()
