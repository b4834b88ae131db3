#!/usr/bin/env python3
"""Checks that every picture lies wholly inside its canvas: in the outermost ring of pixels (at each
scale) nothing is more than faintly visible, so no outline is cut by the canvas edge and every soft
shadow or glow has faded out before it. A cut edge shows in the scene as a straight seam, and on
pictures that are rotated, scaled or faded as a moving one. Only pictures that fill their canvas on
purpose are exempt."""
import os
import sys

import numpy as np
from PIL import Image

ART = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "art")
# The room fills the whole scene and is cut by the window itself.
MEANT_TO_BE_CUT = {"panel"}
# Alpha (of 255) that still reads as nothing on any background: rounding of a faded shadow's tail.
FAINT = 8


def ring_faults(name, scale, alpha):
    """The canvas sides on which the outermost pixels are visible, with what is seen there."""
    sides = {"top": alpha[0, :], "bottom": alpha[-1, :], "left": alpha[:, 0], "right": alpha[:, -1]}
    out = []
    for side, line in sides.items():
        seen = line > FAINT
        if seen.any():
            out.append("%s@%dx: %d pixels of its %s edge are visible (alpha up to %d, %d fully opaque)"
                       % (name, scale, int(seen.sum()), side, int(line.max()), int((line == 255).sum())))
    return out


def main():
    faults = []
    checked = 0
    for fn in sorted(os.listdir(ART)):
        if not fn.endswith(".png"):
            continue
        name, rest = fn[:-4].split("@")
        if name in MEANT_TO_BE_CUT:
            continue
        scale = int(rest[:-1])
        alpha = np.asarray(Image.open(os.path.join(ART, fn)).convert("RGBA"))[..., 3]
        faults += ring_faults(name, scale, alpha)
        checked += 1
    for fault in faults:
        print("FAIL:", fault)
    print("canvas ring: %d pictures checked, %d faults" % (checked, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
