#!/usr/bin/env python3
"""Numeric checks that the exported pictures line up with the layout they are drawn into:
the cigarette's ember sits on each level's tip point, the eyes stay inside their rectangles and
their lids cover them, the knob cap and lit lamp are centred on their pivots, the needle lies along
its rest angle from its pivot, the plume starts at its root, the ash lands on its heap, the logo corner of the room is quiet
and transparent edges carry no black or white that bilinear filtering could pull in."""
import json
import math
import os
import sys

import numpy as np
from PIL import Image

ART = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "art")
SCALE = 3
with open(os.path.join(ART, "art.json")) as f:
    LAYOUT = json.load(f)["layout"]
faults = []


def fail(msg):
    faults.append(msg)


def load(name, scale=SCALE):
    return np.asarray(Image.open(os.path.join(ART, "%s@%dx.png" % (name, scale))).convert("RGBA")).astype(np.float32)


def design_grid(rect, img):
    """Design coordinates of each pixel centre of a picture drawn into rect."""
    x, y, w, h = rect
    ih, iw = img.shape[:2]
    ys, xs = np.mgrid[0:ih, 0:iw].astype(np.float32)
    return x + (xs + 0.5) * w / iw, y + (ys + 0.5) * h / ih


def ember_mask(img):
    r, g, b, a = (img[..., i] for i in range(4))
    return (a > 200) & (r > 235) & (g < 215) & (b < 140) & (r - b > 120)


def eye_white_mask(img):
    """Whites of the eyes (warm cream) and their irises (mid brown)."""
    r, g, b, a = (img[..., i] for i in range(4))
    white = (r > 225) & (g > 200) & (b > 150) & (r >= b + 15) & (r - b < 80)
    iris = (np.abs(r - 107) < 10) & (np.abs(g - 69) < 10) & (np.abs(b - 38) < 10)
    # Only solid patches count, not the anti-aliased rims of ink lines that pass through the colour.
    solid = iris.copy()
    for dy, dx in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (-1, -1), (1, -1), (-1, 1)):
        solid &= np.roll(np.roll(iris, dy, 0), dx, 1)
    return (a > 200) & (white | solid)


def inside(px, py, rect, tol):
    x, y, w, h = rect
    return (px >= x - tol) & (px <= x + w + tol) & (py >= y - tol) & (py <= y + h + tol)


def check_levels():
    box = LAYOUT["box"]
    for level in (0, 20, 40, 60, 80, 100):
        img = load("box%d" % level)
        X, Y = design_grid(box, img)
        # The ember: one cluster of ember-coloured pixels whose centre is the tip point.
        m = ember_mask(img)
        tx, ty = LAYOUT["tip%d" % level][:2]
        if m.sum() < 10:
            fail("box%d: no ember found" % level)
        else:
            cx, cy = X[m].mean(), Y[m].mean()
            spread = np.sqrt(((X[m] - cx) ** 2 + (Y[m] - cy) ** 2).max())
            if math.hypot(cx - tx, cy - ty) > 1.5:
                fail("box%d: ember centre (%.2f, %.2f) is %.2f px from tip%d (%.2f, %.2f)"
                     % (level, cx, cy, math.hypot(cx - tx, cy - ty), level, tx, ty))
            if spread > 5:
                fail("box%d: ember-coloured pixels spread %.1f px from their centre" % (level, spread))
        # Eyes: the eye-white pixels of the face lie in the two eye rectangles and fill them well.
        face = (X > 195) & (X < 375) & (Y > 100) & (Y < 200)
        w = eye_white_mask(img) & face
        el, er = LAYOUT["eyeL%d" % level], LAYOUT["eyeR%d" % level]
        inl, inr = inside(X, Y, el, 0.5), inside(X, Y, er, 0.5)
        stray = w & ~inl & ~inr
        if stray.sum() > 3:
            fail("box%d: %d eye pixels outside eyeL%d/eyeR%d, e.g. at (%.1f, %.1f)"
                 % (level, stray.sum(), level, level, X[stray][0], Y[stray][0]))
        px_area = (box[2] / img.shape[1]) * (box[3] / img.shape[0])
        for side, rect, mask in (("L", el, inl), ("R", er, inr)):
            cover = (w & mask).sum() * px_area / (rect[2] * rect[3])
            # Level 0's calm eyes are mostly hidden under heavy lids by design; the others are open.
            if level and cover < 0.08:
                fail("box%d: eye %s fills only %.0f%% of its rectangle" % (level, side, 100 * cover))
            # The lid drawn for a blink must hide this eye.
            if level:
                lid = LAYOUT["lid%s%d" % (side, level)]
                lim = load("lid%s%d" % (side, level))
                LX, LY = design_grid(lid, lim)
                la = lim[..., 3]
                eyes = w & mask
                ix = np.clip(((X[eyes] - lid[0]) / lid[2] * lim.shape[1]).astype(int), 0, lim.shape[1] - 1)
                iy = np.clip(((Y[eyes] - lid[1]) / lid[3] * lim.shape[0]).astype(int), 0, lim.shape[0] - 1)
                inlid = inside(X[eyes], Y[eyes], lid, 0)
                covered = inlid & (la[iy, ix] > 240)
                if eyes.sum() and covered.mean() < 0.995:
                    fail("lid%s%d covers only %.1f%% of the eye it closes" % (side, level, 100 * covered.mean()))
        # Screws sit on the box at levels 0..4; at level 5 only their holes are left.
        for i in (0, 1):
            sx, sy, sw, sh = LAYOUT["screw%d" % i]
            c = (np.abs(X - (sx + sw / 2)) < 1.2) & (np.abs(Y - (sy + sh / 2)) < 1.2)
            lum = img[c][:, :3].mean()
            if level < 100 and lum < 70:
                fail("box%d: no screw head at screw%d" % (level, i))
            if level == 100 and lum > 60:
                fail("box100: screw%d's hole is not empty" % i)


def centroid(name, alpha_min=0.0):
    img = load(name)
    X, Y = design_grid(LAYOUT[name], img)
    a = img[..., 3] / 255.0
    a = np.where(a > alpha_min, a, 0)
    return (X * a).sum() / a.sum(), (Y * a).sum() / a.sum()


def check_pivots():
    for name, point, tol in (("knob", "knobPivot", 0.5), ("lampLit", "lampCentre", 0.6)):
        cx, cy = centroid(name, 0.5)
        px, py = LAYOUT[point][:2]
        if math.hypot(cx - px, cy - py) > tol:
            fail("%s: drawn centre (%.2f, %.2f) is %.2f px from %s" % (name, cx, cy, math.hypot(cx - px, cy - py), point))
    # The knob's pointer is drawn at the rest angle given by the layout.
    img = load("knob")
    X, Y = design_grid(LAYOUT["knob"], img)
    r, g, b, a = (img[..., i] for i in range(4))
    pointer = (a > 200) & (r > 215) & (g > 190) & (b > 150)
    px, py = LAYOUT["knobPivot"][:2]
    if pointer.sum() < 10:
        fail("knob: no pointer found")
    else:
        ang = math.degrees(math.atan2((X[pointer] - px).mean(), -(Y[pointer] - py).mean()))
        if abs(ang - LAYOUT["knobAngle"][0]) > 2.5:
            fail("knob: pointer drawn at %.1f degrees, layout says %.2f" % (ang, LAYOUT["knobAngle"][0]))
    # Needle: every drawn pixel lies on the ray from the pivot at the rest angle.
    img = load("needle")
    X, Y = design_grid(LAYOUT["needle"], img)
    m = img[..., 3] > 160
    px, py = LAYOUT["needlePivot"][:2]
    a = math.radians(LAYOUT["needleAngle"][0])
    ux, uy = math.sin(a), -math.cos(a)
    along = (X[m] - px) * ux + (Y[m] - py) * uy
    off = np.abs(-(X[m] - px) * uy + (Y[m] - py) * ux)
    if off.max() > 1.6 or along.max() < 20 or along.min() < -4:
        fail("needle: pixels off its ray by up to %.2f px, reach %.1f px, tail %.1f px" % (off.max(), along.max(), -along.min()))
    # The plume starts at its root.
    img = load("plume")
    X, Y = design_grid(LAYOUT["plume"], img)
    rx, ry = LAYOUT["plumeRoot"][:2]
    near = (np.hypot(X - rx, Y - ry) < 9) & (img[..., 3] > 40)
    if near.sum() < 5:
        fail("plume: nothing drawn near plumeRoot")
    far = (np.hypot(X - rx, Y - ry) > 60) & (img[..., 3] > 20)
    if far.sum() < 100:
        fail("plume: the smoke does not rise away from its root")


def check_ash_lands_on_heap():
    """The falling ash's last flake comes down on top of the heap (the editor keeps the trail's foot
    there at every level)."""
    fall, heap = load("ashFall"), load("ashHeap")
    FX, FY = design_grid(LAYOUT["ashFall"], fall)
    HX, HY = design_grid(LAYOUT["ashHeap"], heap)
    f, h = fall[..., 3] > 160, heap[..., 3] > 160
    low = f & (FY > FY[f].max() - 4)
    top = h & (HY < HY[h].min() + 4)
    lx, ly = FX[low].mean(), FY[low].mean()
    tx, ty = HX[top].mean(), HY[top].mean()
    if math.hypot(lx - tx, ly - ty) > 6:
        fail("ashFall: the last flake (%.1f, %.1f) is %.1f px from the heap's top (%.1f, %.1f)"
             % (lx, ly, math.hypot(lx - tx, ly - ty), tx, ty))


def check_panel():
    img = load("panel", 1)
    x, y, w, h = (int(v) for v in LAYOUT["logo"])
    lum = img[y:y + h, x:x + w, :3].mean(axis=2)
    if lum.std() > 12:
        fail("panel: the logo corner is busy (luminance spread %.1f)" % lum.std())
    if (img[..., 3] < 255).any():
        fail("panel: not opaque")


def check_edges():
    for fn in sorted(os.listdir(ART)):
        if not fn.endswith(".png") or fn.startswith("panel"):
            continue
        img = np.asarray(Image.open(os.path.join(ART, fn)).convert("RGBA")).astype(np.float32)
        a = np.pad(img[..., 3], 1)
        lum = np.pad(img[..., :3].mean(axis=2), 1)
        # Pixels that are (nearly) clear next to ones that are visible: their colour is what
        # bilinear filtering blends into the edge, so it must match the visible neighbours.
        seen = (a >= 8).astype(np.float32)
        total = np.zeros_like(lum)
        count = np.zeros_like(lum)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if dy or dx:
                    total += np.roll(np.roll(lum * seen, dy, 0), dx, 1)
                    count += np.roll(np.roll(seen, dy, 0), dx, 1)
        rim = (a < 8) & (count > 0)
        rim[0, :] = rim[-1, :] = False
        rim[:, 0] = rim[:, -1] = False
        if not rim.any():
            continue
        near = total[rim] / count[rim]
        bad = (np.abs(lum[rim] - near) > 48).mean()
        if bad > 0.01:
            fail("%s: %.1f%% of the clear pixels at the edge differ in colour from their visible neighbours" % (fn, 100 * bad))


def main():
    check_levels()
    check_pivots()
    check_ash_lands_on_heap()
    check_panel()
    check_edges()
    for fault in faults:
        print("FAIL:", fault)
    print("alignment: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
