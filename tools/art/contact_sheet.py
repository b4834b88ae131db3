#!/usr/bin/env python3
"""Renders contact sheets of the Tessock scene from the exported pictures, composed the way the
editor paints it, for reviewing the art.

Usage: python3 tools/art/contact_sheet.py [output folder]   (default build/art-sheets)
Writes sheet-1x-*.png (several labelled frames at 1x) and frame-3x-*.png (single frames at 3x).
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene import Scene, ROOT  # noqa: E402

FRAMES = {
    "levels": [("level %d" % n, dict(level=n)) for n in range(6)],
    "blinks": [("closed %d" % n, dict(level=n, eyes_closed=True)) for n in range(1, 6)]
              + [("generic lids 2", dict(level=2, eyes_closed=True, generic_lids=True))],
    "lamp-puff": [("lamp lit", dict(level=2, lamp_lit=1.0, lamp_scale=1.0, needle=60)),
                  ("lamp lit, rays 1.15", dict(level=3, lamp_lit=1.0, lamp_scale=1.15, needle=95)),
                  ("lamp half", dict(level=1, lamp_lit=0.5, lamp_scale=0.95, needle=30)),
                  ("puff max 1", dict(level=1, puff=0.4)), ("puff max 3", dict(level=3, puff=0.4)),
                  ("puff max 5", dict(level=5, puff=0.4))],
    "smoke": [("plume t=%g" % t, dict(level=2, plume=0.8, plume_clock=t)) for t in (0.5, 2.0, 3.5)]
             + [("haze t=%g" % t, dict(level=2, haze=1.0, haze_clock=t)) for t in (0.0, 3.5, 8.0)],
    "ash-screws-moth": [("ash falling 0.15", dict(level=4, ash_fall=0.15)),
                        ("ash falling 0.45", dict(level=4, ash_fall=0.45)),
                        ("ash landed", dict(level=0, ash_fall=1.0, ash_heap=1.0)),
                        ("screws flying 0.5", dict(level=5, screw_fall=0.5)),
                        ("screws fallen", dict(level=5, screw_fall=1.0)),
                        ("moth mid-move", dict(level=2, moth=(-16.0, 10.0, 2.0)))],
}

FRAMES_3X = {
    "level0": dict(level=0), "level5-screws": dict(level=5), "level3-blink": dict(level=3, eyes_closed=True),
    "lit-plume-haze": dict(level=4, lamp_lit=1.0, lamp_scale=1.1, plume=0.8, plume_clock=2.0, haze=0.8,
                           haze_clock=1.0, needle=70, puff=0.4),
}


def sheet(frames, out):
    scene = Scene(scale=1)
    cols = 3
    rows = (len(frames) + cols - 1) // cols
    img = Image.new("RGB", (cols * 570 + 10, rows * 444 + 10), (20, 18, 16))
    draw = ImageDraw.Draw(img)
    for i, (label, args) in enumerate(frames):
        scene.paint(**args)
        x, y = 10 + (i % cols) * 570, 10 + (i // cols) * 444
        img.paste(scene.image(), (x, y))
        draw.text((x + 4, y + 423), label, fill=(230, 220, 200))
    img.save(out)


def main(argv):
    out = argv[0] if argv else os.path.join(ROOT, "build", "art-sheets")
    os.makedirs(out, exist_ok=True)
    for name, frames in FRAMES.items():
        sheet(frames, os.path.join(out, "sheet-1x-%s.png" % name))
        print("wrote", os.path.join(out, "sheet-1x-%s.png" % name))
    scene = Scene(scale=3)
    for name, args in FRAMES_3X.items():
        scene.paint(**args)
        scene.image().save(os.path.join(out, "frame-3x-%s.png" % name))
        print("wrote", os.path.join(out, "frame-3x-%s.png" % name))


if __name__ == "__main__":
    main(sys.argv[1:])
