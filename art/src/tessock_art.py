"""The Tessock scene's pictures, written as SVG in design pixels.

Each picture's viewBox is its own layout rectangle from art/art.json, so the drawing coordinates
below are the scene's coordinates and every part lines up with the entries around it. The six box
levels come from one parametric face (`box_svg`), so they stay the same character while it is
squashed harder. Light comes from the top left throughout.
"""
import json
import math
import os
import random

import ink
from ink import (INK, INK_SOFT, CREAM, PAPER, CARD, CARD_LIGHT, CARD_DARK, CARD_DEEP, AMBER, ACCENT,
                 ACCENT_DARK, LAMP_AMBER, SEPIA, SEPIA_VALUE, DOTS, f, stroke, outline, blob, group,
                 ellipse, linear, radial, catmull, smooth_path, poly_path, ellipse_points, ellipse_arc,
                 polar)

HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "..", "art.json")) as _f:
    LAYOUT = json.load(_f)["layout"]

LEVELS = (0, 20, 40, 60, 80, 100)


def R(name):
    return tuple(LAYOUT[name])


def P(name):
    r = LAYOUT[name]
    return (r[0], r[1])


SIZES = {}
for _n in ["ashFall", "ashHeap", "haze", "knob", "knobBody", "label", "lamp", "lampLit", "lampRays",
           "meterCover", "mothBody", "mothLegs", "mothWings", "needle", "plume", "screw0", "screw1"]:
    SIZES[_n] = tuple(int(v) for v in LAYOUT[_n])
for _n in LEVELS:
    SIZES["box%d" % _n] = tuple(int(v) for v in LAYOUT["box"])
    if _n:
        SIZES["lidL%d" % _n] = tuple(int(v) for v in LAYOUT["lidL%d" % _n])
        SIZES["lidR%d" % _n] = tuple(int(v) for v in LAYOUT["lidR%d" % _n])
SIZES["puff"] = tuple(int(v) for v in LAYOUT["box"])
for _n in LEVELS:
    SIZES["puff%d" % _n] = tuple(int(v) for v in LAYOUT["box"])
SIZES["panel"] = (0, 0, 560, 420)
SIZES["lidL"] = (0, 0, 44, 26)
SIZES["lidR"] = (0, 0, 38, 26)


def doc(name, body, seed=3, wobble=0.9, grain=0.3, extra_defs=""):
    rect = SIZES[name]
    return ink.document(rect, ink.filters(*rect, seed=seed, wobble=wobble, grain=grain) + extra_defs, body)


def inked(content):
    return '<g filter="url(#wobble)">%s</g>' % content


def grained(content):
    return '<g filter="url(#grain)">%s</g>' % content


def soft(content, k):
    """Blurred content; k must be one of the blur radii ink.filters defines."""
    if k not in ink.BLURS:
        raise ValueError("no blur filter of radius %r" % k)
    return '<g filter="url(#soft%s)">%s</g>' % (f(k).replace(".", "_"), content)


# ----------------------------------------------------------------------------------------------
# The room: back wall, floor, the wall meter's housing and dial.

METER_C = (LAYOUT["meterFace"][0] + LAYOUT["meterFace"][2] / 2, LAYOUT["meterFace"][1] + LAYOUT["meterFace"][3] / 2)
METER_R = LAYOUT["meterFace"][2] / 2
PIVOT = P("needlePivot")
NEEDLE_REST = LAYOUT["needleAngle"][0]  # degrees from straight up; the needle sweeps 95 clockwise
HORIZON = 258.0


def panel_svg():
    rnd = random.Random(11)
    d = []
    d.append(linear("wall", 0, 0, 420, 300, [(0, "#6a5640", 1), (0.45, "#4f4130", 1), (1, "#2f2721", 1)]))
    d.append(linear("floor", 0, HORIZON, 0, 420, [(0, "#3b2f25", 1), (0.5, "#33291f", 1), (1, "#261f19", 1)]))
    d.append(radial("pool", 150, 60, 330, [(0, "#fff0cc", 0.20), (0.6, "#fff0cc", 0.05), (1, "#fff0cc", 0)]))
    d.append(radial("floorPool", 180, 300, 260, [(0, "#ffe9bf", 0.12), (1, "#ffe9bf", 0)],
                    transform="translate(180 300) scale(1 0.45) translate(-180 -300)"))
    d.append(radial("vign", 250, 190, 360, [(0, "#000", 0), (0.62, "#000", 0), (1, "#0c0806", 0.55)]))
    d.append(radial("face", METER_C[0] - 7, METER_C[1] - 8, METER_R * 1.3,
                    [(0, "#f8ead0", 1), (0.7, "#ecd6ad", 1), (1, "#cfb283", 1)]))
    d.append(linear("bezel", METER_C[0] - 25, METER_C[1] - 25, METER_C[0] + 25, METER_C[1] + 25,
                    [(0, "#a88b5e", 1), (0.45, "#6b5437", 1), (1, "#3a2b1e", 1)]))
    b = []
    # Wall with faded stripes of old wallpaper, stains and the light pool from the top left.
    b.append('<rect width="560" height="%s" fill="url(#wall)"/>' % f(HORIZON + 2))
    stripes = []
    for i in range(0, 560, 28):
        stripes.append('<rect x="%d" y="0" width="11" height="%s" fill="#e8d3a8" fill-opacity="0.045"/>' % (i + 6, f(HORIZON)))
        pts = [(i + 20 + 1.5 * math.sin(k * 0.7 + i), k) for k in range(0, int(HORIZON) + 12, 12)]
        stripes.append(stroke(pts, 1.1, "#1e1712", 0.12, seed=i, taper=(0.02, 0.02), smooth=False))
    b.append(grained("".join(stripes)))
    for _ in range(7):
        cx, cy = rnd.uniform(20, 540), rnd.uniform(10, 220)
        b.append(soft(ellipse(cx, cy, rnd.uniform(14, 40), rnd.uniform(10, 30), "#21180f", rnd.uniform(0.06, 0.14)), 6))
    b.append('<rect width="560" height="%s" fill="url(#pool)"/>' % f(HORIZON))
    # Skirting board along the foot of the wall.
    b.append('<rect x="0" y="%s" width="560" height="12" fill="#3e3024"/>' % f(HORIZON - 12))
    b.append('<rect x="0" y="%s" width="560" height="2" fill="#8a7153" fill-opacity="0.6"/>' % f(HORIZON - 12))
    b.append(inked(stroke([(0, HORIZON - 12.5), (560, HORIZON - 11.5)], 1.2, INK, 0.7, taper=(0.01, 0.01))))
    # Floor boards running towards the wall.
    b.append('<rect x="0" y="%s" width="560" height="%s" fill="url(#floor)"/>' % (f(HORIZON), f(420 - HORIZON)))
    vp = (300.0, 40.0)
    boards = []
    for xb in range(-460, 1100, 62):
        top_t = (HORIZON - vp[1]) / (420 - vp[1])
        xt = vp[0] + (xb - vp[0]) * top_t
        boards.append(stroke([(xt, HORIZON), (xb, 420)], 1.5, "#140e0a", 0.55, seed=xb, taper=(0.05, 0.02)))
        boards.append(stroke([(xt + 1.3, HORIZON), (xb + 2.2, 420)], 0.8, "#7a6246", 0.22, seed=xb + 1, taper=(0.05, 0.02)))
    for yb, off in ((290, 0), (330, 31), (385, 12)):
        for xb in range(-400, 900, 124):
            t = (yb - vp[1]) / (420 - vp[1])
            x0 = vp[0] + (xb + off - vp[0]) * t
            boards.append(stroke([(x0, yb), (x0, yb + 6 + (yb - 260) * 0.03)], 1.0, "#140e0a", 0.4, seed=yb + xb))
    b.append(grained(inked("".join(boards))))
    b.append('<rect x="0" y="%s" width="560" height="%s" fill="url(#floorPool)"/>' % (f(HORIZON), f(420 - HORIZON)))
    # Soft shadow of the box on the floor, thrown down and to the right by the light.
    b.append(soft(ellipse(246, 284, 205, 12, "#0a0604", 0.55), 4))
    b.append(soft('<path d="M60 276 L420 276 L470 296 L110 300 Z" fill="#0a0604" fill-opacity="0.35"/>', 6))
    # Faint shadows where the moth and the fallen things lie.
    b.append(soft(ellipse(322, 405, 17, 3.2, "#080503", 0.45), 1.5))
    # The wall meter: its shadow, the bezel ring, the cream dial with its scale.
    cx, cy = METER_C
    b.append(soft(ellipse(cx + 4, cy + 5, METER_R + 6, METER_R + 5, "#0a0604", 0.55), 3))
    b.append(ellipse(cx, cy, METER_R + 4.2, METER_R + 4.2, "url(#bezel)"))
    b.append(inked(outline(ellipse_points(cx, cy, METER_R + 4.2, METER_R + 4.2, 30), 1.3, INK, seed=4)))
    b.append(ellipse(cx, cy, METER_R + 0.3, METER_R + 0.3, "url(#face)"))
    b.append(soft(ellipse(cx + 1.2, cy + 1.4, METER_R, METER_R, "none",
                          extra=' stroke="#3a2a1a" stroke-opacity="0.45" stroke-width="2.2"'), 1))
    scale = []
    arc = [polar(PIVOT[0], PIVOT[1], 21.0, NEEDLE_REST + 95 * i / 24) for i in range(25)]
    scale.append(stroke(arc, 0.75, INK_SOFT, 0.9, taper=(0.05, 0.05)))
    red = [polar(PIVOT[0], PIVOT[1], 21.8, NEEDLE_REST + 70 + 25 * i / 10) for i in range(11)]
    scale.append(stroke(red, 1.9, "#b8432a", 0.9, taper=(0.1, 0.05)))
    for i in range(11):
        a = NEEDLE_REST + 9.5 * i
        major = i in (0, 5, 10)
        p0 = polar(PIVOT[0], PIVOT[1], 21.0, a)
        p1 = polar(PIVOT[0], PIVOT[1], 24.2 if major else 23.0, a)
        scale.append(stroke([p0, p1], 0.9 if major else 0.6, INK_SOFT, 1, taper=(0.0, 0.3)))
    scale.append(ellipse(*polar(PIVOT[0], PIVOT[1], 14.2, NEEDLE_REST + 10), 0.9, 0.9, INK_SOFT, 0.8))
    scale.append(ellipse(*polar(PIVOT[0], PIVOT[1], 14.2, NEEDLE_REST + 85), 1.0, 1.0, "#b8432a", 0.9))
    b.append(inked("".join(scale)))
    glass = ellipse(cx - 7, cy - 9, 9, 4.5, "#ffffff", 0.22, extra=' transform="rotate(-30 %s %s)"' % (f(cx - 7), f(cy - 9)))
    b.append(soft(glass, 1))
    for a in (-45, 135):
        sx, sy = polar(cx, cy, METER_R + 2.2, a)
        b.append(ellipse(sx, sy, 1.1, 1.1, "#2b1d12", 0.8))
    # A power lead from the box's far side plugs into the skirting board.
    lead = [(418, 262), (440, 270), (470, 262), (492, 252)]
    b.append(inked(stroke(lead, 2.4, "#1a120c", 0.9, taper=(0.0, 0.0))))
    b.append('<rect x="488" y="240" width="12" height="14" rx="2" fill="#5b4a36"/>')
    b.append(inked(outline([(488, 240), (500, 240), (500, 254), (488, 254)], 0.9, INK, seed=8, breaks=False)))
    b.append('<rect width="560" height="420" fill="url(#vign)"/>')
    return doc("panel", "".join(b), seed=5, grain=0.25, extra_defs="".join(d))


# ----------------------------------------------------------------------------------------------
# The box with its face, in six levels of misery.

def lerp(a, b, t):
    return a + (b - a) * t


def eye_ellipse(level, side):
    """The eye's drawn ellipse: inside its eye rectangle and inside the lid that must cover it."""
    ex, ey, ew, eh = R("eye%s%d" % (side, level))
    x0, y0, x1, y1 = ex, ey, ex + ew, ey + eh
    if level:
        lx, ly, lw, lh = R("lid%s%d" % (side, level))
        x0, y0, x1, y1 = max(x0, lx), max(y0, ly), min(x1, lx + lw), min(y1, ly + lh)
    # Far enough inside the lid's rectangle that the lid drawn round it, outline and all, stays
    # inside its canvas.
    inset = 2.6
    return ((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - inset, (y1 - y0) / 2 - inset)


CIG_ROOT = {0: (309.5, 224.0), 20: (309.5, 222.5), 40: (309.5, 224.5), 60: (310.0, 225.0),
            80: (314.5, 224.5), 100: (308.5, 227.5)}


def box_shape(t):
    """Corners and bulges of the box's front face at squash t (0 calm .. 1 flattened)."""
    # The squashed box spreads sideways, but its outline and contact shadow stay inside the canvas.
    left, right = lerp(56, 46, t), lerp(411, 413, t)
    top, bottom = 109.0, 277.5
    rnd = random.Random(5)
    topline = []
    # Corners and shoulders are pressed down as it is squashed; over the eyes the face swells up.
    for x, dent in ((left, 15), (100, 18), (150, 21), (195, 6), (245, -1.2), (300, -1.2), (350, 4), (385, 16), (right, 13)):
        x = lerp(left, right, (x - 56) / (411 - 56)) if x not in (left, right) else x
        topline.append((x, top + dent * t + rnd.uniform(-0.6, 0.6)))
    bulge_l, bulge_r = lerp(2, 7, t), lerp(1.0, 1.6, t)
    side_r = [(right, topline[-1][1]), (right + bulge_r, (top + bottom) / 2 - 10), (right + bulge_r * 0.5, bottom - 12), (right - 2, bottom)]
    spread = 3.0 * t
    side_r[-1] = (right - 2 + spread * 0.2, bottom)
    bot = [(right - 2 + spread * 0.2, bottom), ((left + right) / 2, bottom + lerp(0.5, 2.5, t)), (left + 2 - spread, bottom)]
    side_l = [(left + 2 - spread, bottom), (left - bulge_l * 0.6, bottom - 14), (left - bulge_l, (top + bottom) / 2 + 4), (left, topline[0][1])]
    return topline, side_r, bot, side_l, (left, right, top, bottom)


def toward(p, q, d):
    """The point d design pixels from p towards q."""
    k = d / (math.hypot(q[0] - p[0], q[1] - p[1]) or 1.0)
    return (p[0] + (q[0] - p[0]) * k, p[1] + (q[1] - p[1]) * k)


def box_outline_points(t):
    """The box's outline for the spline: each corner gets close neighbours on both sides, so the
    curve turns there without swinging out past the sides (and past the canvas)."""
    topline, side_r, bot, side_l, _ = box_shape(t)
    tl, tr, br, bl = topline[0], topline[-1], side_r[-1], side_l[0]
    return ([tl, toward(tl, topline[1], 8)] + topline[1:-1] + [toward(tr, topline[-2], 8), tr, toward(tr, side_r[1], 10)]
            + side_r[1:-1] + [toward(br, side_r[-2], 12), br, toward(br, bot[1], 12), bot[1], toward(bl, bot[1], 12), bl,
                              toward(bl, side_l[1], 12)] + side_l[1:-1] + [toward(tl, side_l[-2], 10)])


def box_svg(level):
    n = LEVELS.index(level)
    t = n / 5.0
    topline, side_r, bot, side_l, (left, right, top, bottom) = box_shape(t)
    rnd = random.Random(100 + n)
    d = []
    d.append(linear("card", left, top, right * 0.8, bottom + 60,
                    [(0, "#dcb67c", 1), (0.35, "#c69a62", 1), (0.75, "#a97d4b", 1), (1, "#8c6538", 1)]))
    d.append(radial("squash", 290, 175, 150, [(0, "#f3d29a", 0.25 * t), (1, "#f3d29a", 0)],
                    transform="translate(290 175) scale(1.4 0.8) translate(-290 -175)"))
    d.append(radial("blush", 0, 0, 1, [(0, "#e0643a", 1), (1, "#e0643a", 0)]))
    d.append(radial("ember", 0, 0, 1, [(0, "#fff4c8", 1), (0.35, AMBER, 1), (0.7, ACCENT, 1), (1, "#a8321c", 1)]))
    d.append(radial("emberGlow", 0, 0, 1, [(0, "#ffb347", 0.55), (1, "#ff7a3d", 0)]))
    pts = box_outline_points(t)
    d.append('<clipPath id="bodyClip"><path d="%s"/></clipPath>' % smooth_path(pts))
    b = []
    # Contact shadow where the box meets the floor (the room throws the wide one); it fades out
    # inside the canvas.
    b.append(soft(ellipse((left + right) / 2 + 2, bottom + 1.2, (right - left) / 2 - 2.5, 2.4, "#080503", 0.8), 1))
    b.append(soft(ellipse((left + right) / 2 + 5, bottom + 0.6, (right - left) / 2 - 6, 1.4, "#080503", 0.7), 0.5))
    # Body: cardboard fill with grain, the top flap seam and corrugation streaks.
    body = [blob(pts, "url(#card)")]
    body.append(blob(pts, "url(#squash)"))
    flap = [(x, y + 6.5 + 1.2 * math.sin(x * 0.05)) for x, y in topline]
    body.append(stroke(flap, 1.0, "#6b4a2a", 0.55, seed=3, taper=(0.1, 0.1)))
    body.append(stroke([(x, y + 1.6) for x, y in topline], 2.2, "#f0d29c", 0.45, seed=4, taper=(0.1, 0.2)))
    for k in range(16):
        y = lerp(top + 14, bottom - 8, k / 15.0)
        x0 = left + rnd.uniform(4, 30)
        x1 = right - rnd.uniform(4, 40)
        body.append(stroke([(x0, y), ((x0 + x1) / 2, y + rnd.uniform(-1, 1)), (x1, y)], 0.7, "#7a5530", 0.09, seed=k, taper=(0.3, 0.3)))
    # Packing tape over the top seam on the left, slightly askew.
    ty = topline[1][1]
    tape = [(left + 26, ty - 1.5), (left + 66, ty - 2.5), (left + 67, ty + 14), (left + 27, ty + 15.5)]
    body.append(blob(tape, "#d8c79a", 0.75))
    body.append(stroke([tape[3], tape[2]], 0.7, "#8b7650", 0.6, seed=9))
    # Corrugation showing along the cut top edge.
    wave = []
    tl = catmull(topline, 10)
    for i in range(0, len(tl) - 1):
        x0, y0 = tl[i]
        x1, y1 = tl[i + 1]
        for k in range(2):
            s = k / 2.0
            px, py = x0 + (x1 - x0) * s, y0 + (y1 - y0) * s
            wave.append((px, py + 3.3 + 0.9 * math.sin(px * 1.4)))
    body.append(stroke(wave, 0.55, "#6b4a2a", 0.45, seed=6, taper=(0.02, 0.02), smooth=False))
    # Faded "this way up" print on the lower left of the front.
    sk = 0.12 * t
    ax, ay = 168.0, lerp(246.0, 250.0, t)
    for dx in (0.0, 12.0):
        x0 = ax + dx
        shaft = [(x0 + 4.5 + sk * 14, ay), (x0 + 4.5, ay + 14)]
        head = [(x0 + sk * 14, ay + 5.5), (x0 + 4.5 + sk * 14, ay - 0.5), (x0 + 9 + sk * 14, ay + 5.5)]
        body.append(stroke(shaft, 2.2, "#5a3520", 0.42, seed=int(dx), taper=(0.05, 0.1)))
        body.append(stroke(head, 2.0, "#5a3520", 0.42, seed=int(dx) + 1, taper=(0.1, 0.1), smooth=False))
    body.append(stroke([(ax - 2, ay + 17.5), (ax + 24, ay + 17.5 + 0.5 * t)], 2.0, "#5a3520", 0.42, seed=3, taper=(0.05, 0.05)))
    b.append('<g clip-path="url(#bodyClip)">%s</g>' % grained("".join(body)))
    # Shading: the right and bottom of the face turned from the light, squash creases; all of it
    # lies on the cardboard, so it is clipped to the body and no blur spills past the outline.
    shade = []
    shade.append(soft(blob([(right - 24, top + 6), (right + 2, top + 10), (right + 2, bottom - 2), (right - 30, bottom - 4)], "#3b2410", 0.35), 6))
    shade.append(soft(blob([(left + 10, bottom - 16), (right - 10, bottom - 16), (right - 4, bottom), (left + 6, bottom)], "#3b2410", 0.3), 5))
    shade.append(soft(blob([(left + 6, top + 8), (left + 40, top + 6), (left + 30, bottom - 20), (left + 4, bottom - 30)], "#fbe3b5", 0.18 * (1 - t) + 0.06), 6))
    # Pressed flat, the front swells like a pillow: light in the middle, darker towards the rim.
    if n:
        shade.append(soft(ellipse(lerp(left, right, 0.52), (top + bottom) / 2 + 4, (right - left) * 0.36, (bottom - top) * 0.3,
                                  "#f7d9a2", 0.10 + 0.16 * t), 14))
        rim = [(x, y + 4) for x, y in topline] + [(right - 3, bottom - 4), (left + 3, bottom - 4)]
        shade.append('<path d="%s" fill="none" stroke="#3b2410" stroke-opacity="%s" stroke-width="10" filter="url(#soft6)"/>'
                     % (smooth_path(rim), f(0.08 + 0.2 * t)))
    # Compression folds under the top edge and above the floor.
    frnd = random.Random(31)
    for k in range(max(0, n - 1) * 2):
        x0 = lerp(left + 20, right - 60, frnd.random())
        ln = frnd.uniform(18, 40)
        yy = (top + 12 + frnd.uniform(0, 8)) if k % 2 == 0 else (bottom - 10 - frnd.uniform(0, 6))
        if 190 < x0 < 380 and k % 2 == 0:
            x0 -= 150
        fold = [(x0, yy), (x0 + ln / 2, yy + frnd.uniform(-1.5, 1.5)), (x0 + ln, yy + frnd.uniform(-1, 1))]
        shade.append(inked(stroke(fold, 1.0, "#4a2f18", 0.45, seed=k + 90, taper=(0.4, 0.4)) +
                           stroke([(x - 0.5, y - 1.1) for x, y in fold], 0.8, "#f4d6a0", 0.4, seed=k + 91, taper=(0.4, 0.4))))
    creases = []
    ncr = 2 + n * 3
    crnd = random.Random(77)
    anchors = [(left + 3, top + 4, 1, 1), (right - 3, top + 4, -1, 1), (left + 3, bottom - 3, 1, -1), (right - 3, bottom - 3, -1, -1),
               (lerp(left, right, 0.3), topline[2][1], 0.2, 1), (lerp(left, right, 0.86), topline[7][1], -0.2, 1)]
    for k in range(ncr):
        ax, ay, sx, sy = anchors[k % len(anchors)]
        ln = crnd.uniform(14, 30) * (0.6 + 0.6 * t)
        ang = math.radians(crnd.uniform(20, 60))
        p0 = (ax + sx * crnd.uniform(0, 12), ay + sy * crnd.uniform(0, 6))
        p1 = (p0[0] + sx * ln * math.cos(ang) * 0.6, p0[1] + sy * ln * math.sin(ang) * 0.5 + crnd.uniform(-3, 3))
        p2 = (p0[0] + sx * ln * math.cos(ang), p0[1] + sy * ln * math.sin(ang))
        creases.append(stroke([p0, p1, p2], 1.1 + 0.5 * t, "#4a2f18", 0.55, seed=k, taper=(0.15, 0.6)))
        creases.append(stroke([(x - 1.1, y - 1.0) for x, y in (p0, p1, p2)], 0.9, "#f4d6a0", 0.45, seed=k + 50, taper=(0.15, 0.6)))
    shade.append(inked("".join(creases)))
    b.append('<g clip-path="url(#bodyClip)">%s</g>' % "".join(shade))
    # The outline of the box in dark ink.
    b.append(inked(outline(pts, 2.3 + 0.3 * t, INK, seed=21 + n)))
    # Screws, or at full squeeze the torn holes they left.
    b.append(screw_heads(level))
    b.append(face(level, n, t))
    return doc("box%d" % level, "".join(b), seed=7, wobble=0.8, grain=0.3, extra_defs="".join(d))


def screw_heads(level):
    out = []
    for i in (0, 1):
        x, y, w, h = R("screw%d" % i)
        cx, cy = x + w / 2, y + h / 2
        if level == 100:
            hole = ellipse_points(cx, cy, 3.3, 3.0, 12, wobble=0.12, seed=i)
            tear = ellipse_points(cx + 0.3, cy + 0.2, 5.6, 5.0, 14, wobble=0.18, seed=i + 9)
            out.append(blob(tear, "#8a6238", 0.8))
            out.append(inked(stroke(ellipse_arc(cx, cy, 5.4, 4.9, 200, 330, 8), 0.8, "#f0d29c", 0.6, seed=i)))
            out.append(blob(hole, "#160e08"))
            out.append(inked(outline(hole, 0.9, INK, seed=i + 3, breaks=False)))
            for a in (30, 140, 250):
                p0 = polar(cx, cy, 4.5, a)
                p1 = polar(cx, cy, 8.5, a + 12)
                out.append(inked(stroke([p0, p1], 0.8, "#4a2f18", 0.7, seed=a)))
        else:
            out.append(soft(ellipse(cx + 1.2, cy + 1.4, 5.2, 4.8, "#2a1808", 0.5), 0.8))
            out.append(ellipse(cx, cy, 5.0, 4.6, "url(#screwHead%d)" % i))
            out.append('<defs>%s</defs>' % radial("screwHead%d" % i, cx - 1.8, cy - 1.8, 6.5,
                                                 [(0, "#e4d6b8", 1), (0.5, "#a39479", 1), (1, "#5f5342", 1)]))
            ang = 25 + 50 * i
            p0, p1 = polar(cx, cy, 3.6, ang), polar(cx, cy, 3.6, ang + 180)
            out.append(inked(stroke([p0, p1], 1.2, "#2b2016", 1, taper=(0.2, 0.2)) +
                             outline(ellipse_points(cx, cy, 5.0, 4.6, 14), 1.0, INK, seed=i, breaks=False)))
    return "".join(out)


def face(level, n, t):
    out = []
    # Blush spreads as it gets worse.
    for c, (rx, ry) in (("L", (24, 15)), ("R", (20, 15))):
        x, y, w, h = cheek(c, level)
        cx, cy = x + w / 2, y + h / 2 + 2
        out.append(soft(ellipse(cx, cy, rx * (0.8 + 0.4 * t), ry * (0.8 + 0.4 * t), "#d8643a", 0.12 + 0.3 * t), 4))
    # Eyes and brows.
    for side in ("L", "R"):
        out.append(eye(level, n, t, side))
    # Nose: a little hooked stroke with a highlight.
    nx, ny = 292 + (n - 2) * 0.3, 186 + (0 if n < 3 else 1)
    nose = [(nx - 4, ny - 10), (nx - 2.5, ny - 3), (nx - 5, ny + 3), (nx + 1, ny + 5.5), (nx + 6, ny + 3)]
    out.append(inked(stroke(nose, 1.8, INK, seed=31, taper=(0.5, 0.35)) +
                     stroke([(x - 1.2, y - 0.8) for x, y in nose[:3]], 1.0, "#f6dcaa", 0.5, seed=32)))
    out.append(soft(ellipse(nx + 2, ny + 6.5, 5, 1.6, "#4a2a12", 0.3), 1))
    out.append(mouth(level, n, t))
    out.append(cigarette(level))
    # Sweat from level 2 up.
    drops = [(199, 152, 2), (392, 182, 3), (202, 180, 4), (178, 205, 5)]
    for x, y, need in drops:
        if n >= need:
            out.append(sweat(x, y, 1.0 + 0.1 * n))
    return "".join(out)


def sweat(x, y, k):
    pts = [(x, y - 5 * k), (x + 2.6 * k, y + 0.5 * k), (x + 2.2 * k, y + 2.6 * k), (x, y + 3.4 * k),
           (x - 2.2 * k, y + 2.6 * k), (x - 2.6 * k, y + 0.5 * k)]
    return (blob(pts, "#dfe6dc", 0.45) + inked(outline(pts, 0.7, INK_SOFT, opacity=0.8, seed=int(x), breaks=False)) +
            ellipse(x - 0.9 * k, y + 1 * k, 0.6 * k, 1.0 * k, "#dff0ff", 0.6))


BROW_TOP = 113.0  # highest a brow's ink line may run
BROWS = {0: 0.5, 20: 1.5, 40: -3.5, 60: 4.0, 80: 5.5, 100: 7.0}  # inner end of the brow raised by


def eye(level, n, t, side):
    cx, cy, rx, ry = eye_ellipse(level, side)
    inner = 1 if side == "L" else -1  # direction towards the nose
    out = []
    d = ('<defs>%s</defs>' % radial("white%s" % side, cx - rx * 0.3, cy - ry * 0.4, max(rx, ry) * 1.5,
                                     [(0, "#fbf3df", 1), (0.6, "#efe0c0", 1), (1, "#c9ad82", 1)]))
    out.append(d)
    socket = ellipse_points(cx, cy + 0.6, rx + 1.4, ry + 1.2, 24)
    out.append(soft(blob(socket, "#5a3a1c", 0.35), 1))
    white = ellipse_points(cx, cy, rx, ry, 26, wobble=0.015, seed=n * 3 + (side == "R"))
    out.append(blob(white, "url(#white%s)" % side))
    clip_id = "eyeClip%s" % side
    out.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (clip_id, smooth_path(white)))
    inside = []
    # Iris and pupil; where they look and how small the pupil gets follow the misery.
    look = {0: (0.15, 0.2), 20: (0.05, 0.0), 40: (0.25, 0.1), 60: (0.0, -0.05), 80: (0.0, 0.0), 100: (-0.05, -0.45)}[level]
    lx = look[0] * (1 if side == "L" else 1)
    ir = min(rx, ry) * {0: 0.62, 20: 0.55, 40: 0.6, 60: 0.36, 80: 0.26, 100: 0.24}[level]
    px, py = cx + lx * rx, cy + look[1] * ry
    if level == 100:
        px += inner * rx * 0.12
    inside.append(ellipse(px, py, ir, ir * 1.05, "#6b4526"))
    inside.append(ellipse(px, py, ir * 0.55, ir * 0.58, "#1a100a"))
    inside.append(ellipse(px - ir * 0.35, py - ir * 0.4, ir * 0.22, ir * 0.22, "#fff8e8", 0.95))
    if level >= 80:
        vr = random.Random(8 + (side == "R"))
        for k in range(7):
            a = vr.uniform(0, 360)
            p0 = (cx + rx * 0.98 * math.cos(math.radians(a)), cy + ry * 0.98 * math.sin(math.radians(a)))
            p1 = (lerp(p0[0], px, 0.35), lerp(p0[1], py, 0.35))
            pm = ((p0[0] + p1[0]) / 2 + vr.uniform(-2, 2), (p0[1] + p1[1]) / 2 + vr.uniform(-2, 2))
            inside.append(stroke([p0, pm, p1], 0.55, "#b5432a", 0.6, seed=k, taper=(0.0, 0.8)))
    # Upper lid: heavy and calm at 0, narrowed and cross at 40, gone when the eyes bulge.
    lid_drop = {0: 0.46, 20: 0.18, 40: 0.38, 60: 0.0, 80: 0.0, 100: 0.06}[level]
    if lid_drop > 0:
        slope = (-0.18 if level == 40 else 0.08) * inner
        y_edge = cy - ry + 2 * ry * lid_drop
        lid = [(cx - rx - 3, cy - ry - 4), (cx + rx + 3, cy - ry - 4),
               (cx + rx + 3, y_edge - slope * ry * 1.2), (cx, y_edge + 1.0), (cx - rx - 3, y_edge + slope * ry * 1.2)]
        inside.append(blob(lid, "#c99d66"))
        inside.append(soft(stroke([(cx - rx, y_edge + slope * ry * 1.1 + 1.2), (cx, y_edge + 2.2), (cx + rx, y_edge - slope * ry * 1.1 + 1.2)],
                                  2.0, "#4a2a12", 0.5, taper=(0.1, 0.1)), 0.8))
        inside.append(stroke([(cx - rx, y_edge + slope * ry * 1.1), (cx, y_edge + 1.0), (cx + rx, y_edge - slope * ry * 1.1)],
                             1.5, INK, seed=5, taper=(0.1, 0.1)))
    else:
        inside.append(soft(stroke(ellipse_arc(cx, cy, rx, ry, 200, 340, 10), 2.2, "#8a6a44", 0.5), 1))
    out.append('<g clip-path="url(#%s)">%s</g>' % (clip_id, "".join(inside)))
    out.append(inked(outline(white, 1.5 + 0.2 * t, INK, seed=n * 5 + (side == "R"))))
    # Tears at full squeeze (below the eye, so the eye itself stays within its rectangle).
    if level == 100:
        bx = cx - inner * rx * 0.2
        by = cy + ry + 4
        tear = [(bx, by - 2), (bx + 2.2, by + 3), (bx, by + 5.5), (bx - 2.2, by + 3)]
        out.append(blob(tear, "#d2e4ee", 0.75) + inked(outline(tear, 0.7, INK_SOFT, seed=3, breaks=False)))
    # Brow above the eye.
    raise_inner = BROWS[level]
    bx0, bx1 = cx - rx * 1.05, cx + rx * 1.05
    # The brow stays on the box below its top edge, even over the bulging eyes of level 4.
    by = max(cy - ry - (5.5 if n < 3 else 3.2), BROW_TOP + raise_inner + 2.5 + 1.5 * (1 - t))
    # Inner end raised = worried (the outer end drops a little); a negative value is a frown.
    inner_y, outer_y = by - raise_inner, by + 0.4 * raise_inner
    ends = [(bx0, outer_y), (bx1, inner_y)] if inner == 1 else [(bx0, inner_y), (bx1, outer_y)]
    mid = ((ends[0][0] + ends[1][0]) / 2, min(ends[0][1], ends[1][1]) - 2.5 - 1.5 * (1 - t))
    brow = [ends[0], mid, ends[1]] if inner == 1 else [ends[0], mid, ends[1]]
    out.append(inked(stroke(brow, 2.6 + 0.6 * t, INK, seed=40 + n + (side == "R"), taper=(0.45, 0.35) if inner == 1 else (0.35, 0.45))))
    # Bags under the eyes from level 3.
    if n >= 3:
        bag = ellipse_arc(cx, cy + 1.5, rx * 0.85, ry + 3.5, 25, 155, 10)
        out.append(inked(stroke(bag, 0.9, "#5a3a1c", 0.6, seed=60 + n, taper=(0.4, 0.4))))
    return "".join(out)


def mouth(level, n, t):
    out = []
    k2x, k2y, k2w, k2h = R("puffKeep2")
    x0, x1 = k2x + 7, k2x + k2w - 11  # mouth corners inside the keep area
    y = k2y + 12
    if level == 0:
        line = [(x0, y - 1), ((x0 + x1) / 2, y + 3.5), (x1, y + 0.5)]
        out.append(inked(stroke(line, 2.2, INK, seed=70, taper=(0.35, 0.2))))
        out.append(inked(stroke([(x0 - 2, y - 3), (x0 + 1, y - 0.5)], 1.0, INK, 0.8)))
    elif level == 20:
        line = [(x0, y + 1), ((x0 + x1) / 2, y + 1.8), (x1, y + 0.5)]
        out.append(inked(stroke(line, 2.2, INK, seed=71, taper=(0.3, 0.2))))
    elif level == 40:
        line = [(x0, y + 4), ((x0 + x1) / 2 - 3, y + 0.5), (x1, y + 1.5)]
        out.append(inked(stroke(line, 2.3, INK, seed=72, taper=(0.3, 0.2))))
        out.append(inked(stroke([(x0 - 1, y + 7), (x0 + 2, y + 4.5)], 1.0, INK, 0.7)))
    else:
        # Open, gritted mouth: dark inside, a row of teeth, wobblier as it gets worse.
        h = {60: 7.0, 80: 9.5, 100: 11.0}[level]
        wob = {60: 0.8, 80: 1.5, 100: 2.4}[level]
        top = [(x0 + i * (x1 - x0) / 8, y - h / 2 + wob * math.sin(i * 2.1) + (1.5 if i in (0, 8) else 0)) for i in range(9)]
        bot = [(x1 - i * (x1 - x0) / 8, y + h / 2 + wob * math.sin(i * 1.7 + 1) + (2.5 if level == 100 and 2 < i < 6 else 0)) for i in range(9)]
        mouth_pts = top + bot
        d = smooth_path(mouth_pts)
        out.append('<path d="%s" fill="#2a130b"/>' % d)
        out.append('<clipPath id="mouthClip"><path d="%s"/></clipPath>' % d)
        teeth = []
        teeth.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#efe3c4"/>' % (f(x0 - 2), f(y - h / 2 - 3), f(x1 - x0 + 4), f(h * 0.42 + 3)))
        teeth.append('<rect x="%s" y="%s" width="%s" height="%s" fill="#e2d2ae"/>' % (f(x0 - 2), f(y + h * 0.12), f(x1 - x0 + 4), f(h * 0.6)))
        for i in range(1, 8):
            xx = x0 + i * (x1 - x0) / 8 + (0.6 if i % 2 else -0.4)
            teeth.append(stroke([(xx, y - h / 2 - 2), (xx + 0.3, y + h / 2 + 2)], 0.7, "#5b4630", 0.9, taper=(0.0, 0.0)))
        teeth.append(stroke([(x0, y - h * 0.02 + 0.5), (x1, y + 0.5)], 1.0, "#3a2012", 0.9, taper=(0.1, 0.1)))
        out.append('<g clip-path="url(#mouthClip)">%s</g>' % "".join(teeth))
        out.append(inked(outline(mouth_pts, 1.8, INK, seed=73 + n)))
        out.append(inked(stroke([(x0 - 3, y - h / 2 - 1), (x0 - 0.5, y - h / 2 + 2.5)], 1.0, INK, 0.8) +
                         stroke([(x1 + 1, y - h / 2 - 1), (x1 + 3, y - h / 2 + 2)], 1.0, INK, 0.8)))
    return "".join(out)


def cigarette(level):
    """Cigarette from the mouth corner to the burning tip, whose ember is centred on "tip"+N."""
    tx, ty = P("tip%d" % level)
    rx, ry = CIG_ROOT[level]
    ang = math.atan2(ty - ry, tx - rx)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    length = math.hypot(tx - rx, ty - ry)
    hw = 2.5
    out = []
    def at(s, w):
        return (rx + ux * s + nx * w, ry + uy * s + ny * w)
    # Shadow on the face under it.
    out.append(soft(stroke([at(2, 3.5), at(length - 1, 4.5)], 4.0, "#3b2410", 0.35, taper=(0.0, 0.3)), 1.2))
    filt = [at(0, -hw), at(9, -hw), at(9, hw), at(0, hw)]
    paper = [at(8.6, -hw), at(length - 1.2, -hw), at(length - 1.2, hw), at(8.6, hw)]
    out.append(poly_path(paper) and '<path d="%s" fill="#f4ead6"/>' % poly_path(paper))
    out.append('<path d="%s" fill="#c98a4b"/>' % poly_path(filt))
    for s in (2.2, 4.6, 7.0):
        out.append(ellipse(*at(s, 0.5), 0.45, 0.45, "#8a4a2a", 0.8))
    out.append('<path d="%s" fill="#ffffff" fill-opacity="0.5"/>' % poly_path([at(9, -hw + 0.4), at(length - 2, -hw + 0.4), at(length - 2, -hw + 1.4), at(9, -hw + 1.4)]))
    out.append(inked(stroke([at(0.5, -hw), at(length - 1.6, -hw)], 0.9, INK, taper=(0.05, 0.2)) +
                     stroke([at(0.5, hw), at(length - 1.6, hw)], 1.0, INK, taper=(0.05, 0.2)) +
                     stroke([at(9, -hw), at(9, hw)], 0.6, "#6b4a2a", 0.8)))
    # Burning end: a grey ash rim round a bright ember, and a soft warm glow, all centred on the tip.
    gl = 'transform="translate(%s %s) rotate(%s) scale(%s %s)"'
    out.append('<ellipse cx="0" cy="0" rx="1" ry="1" fill="url(#emberGlow)" %s/>' % (gl % (f(tx), f(ty), f(math.degrees(ang)), 6.5, 6.0)))
    out.append('<ellipse cx="0" cy="0" rx="1" ry="1" fill="#6d655c" %s/>' % (gl % (f(tx), f(ty), f(math.degrees(ang)), 2.3, 2.9)))
    out.append('<ellipse cx="0" cy="0" rx="1" ry="1" fill="url(#ember)" %s/>' % (gl % (f(tx), f(ty), f(math.degrees(ang)), 1.8, 2.2)))
    out.append(inked(stroke(ellipse_arc(tx, ty, 2.4, 2.9, 0, 360, 14), 0.5, "#3a3029", 0.6, taper=(0.0, 0.0))))
    return "".join(out)


# ----------------------------------------------------------------------------------------------
# Cheeks blown out, lids.

def cheek(side, level):
    """The cheek ellipse of a level's face (the common one when the level has none of its own)."""
    name = "puffCheek%s%s" % (side, level)
    return R(name) if level is not None and name in LAYOUT else R("puffCheek" + side)


def puff_svg(level=None):
    """Blown-out cheeks: at the common cheeks, or on the cheeks of one level's face."""
    d = []
    out = []
    for c, k in (("L", 0), ("R", 1)):
        x, y, w, h = cheek(c, level)
        cx, cy = x + w / 2, y + h / 2
        rx, ry = w * 0.31, h * 0.31
        d.append(radial("cheek%d" % k, cx - rx * 0.45, cy - ry * 0.5, max(rx, ry) * 1.7,
                        [(0, "#f3d39c", 1), (0.45, "#d2a56c", 1), (0.8, "#b0804c", 1), (1, "#9a6e3e", 1)]))
        out.append(soft(ellipse(cx + 1.5, cy + 2, rx * 1.35, ry * 1.35, "#c79a62", 0.9), 3))
        out.append(ellipse(cx, cy, rx * 1.2, ry * 1.2, "url(#cheek%d)" % k))
        out.append(soft(ellipse(cx + rx * 0.15, cy + ry * 0.2, rx * 0.75, ry * 0.6, "#e66a3c", 0.45), 3))
        out.append(soft(ellipse(cx - rx * 0.45, cy - ry * 0.45, rx * 0.35, ry * 0.22, "#fff3d6", 0.7), 1.5))
        arc = ellipse_arc(cx, cy, rx * 1.18, ry * 1.18, 10 if k else 40, 140 if k else 170, 12)
        out.append(inked(stroke(arc, 1.4, INK, 0.7, seed=k, taper=(0.4, 0.4))))
    return doc("puff" if level is None else "puff%d" % level, grained("".join(out)), seed=7, extra_defs="".join(d))


def lid_shape(cx, cy, rx, ry, seed, lashes=True, closed_y=0.62):
    """A closed eyelid covering the ellipse (cx, cy, rx, ry): cardboard skin, a soft crease and
    the closed lash line in the lower half."""
    d = radial("lidSkin%d" % seed, cx - rx * 0.4, cy - ry * 0.6, max(rx, ry) * 1.6,
               [(0, "#e2bd84", 1), (0.55, "#c79a62", 1), (1, "#a2773f", 1)])
    pts = ellipse_points(cx, cy, rx, ry, 26)
    out = ['<defs>%s</defs>' % d, blob(pts, "url(#lidSkin%d)" % seed)]
    ly = cy - ry + 2 * ry * closed_y
    line = [(cx - rx * 0.92, ly - ry * 0.12), (cx, ly + ry * 0.16), (cx + rx * 0.92, ly - ry * 0.12)]
    out.append(soft(stroke([(x, y + 1.6) for x, y in line], 2.4, "#4a2a12", 0.35, taper=(0.2, 0.2)), 0.8))
    out.append(stroke(ellipse_arc(cx, cy - ry * 0.1, rx * 0.7, ry * 0.55, 205, 335, 8), 1.2, "#f6d9a6", 0.5, seed=seed))
    pen = [stroke(line, max(1.3, min(rx, ry) * 0.09), INK, seed=seed, taper=(0.25, 0.25))]
    if lashes:
        for i in range(5):
            s = 0.2 + 0.15 * i
            bx = lerp(line[0][0], line[2][0], s)
            by = ly + ry * 0.16 * math.sin(math.pi * s) - ry * 0.12 * (1 - math.sin(math.pi * s)) + 0.5
            ln = max(2.0, ry * 0.22)
            pen.append(stroke([(bx, by), (bx + (s - 0.5) * ln * 0.8, by + ln)], 0.8, INK, seed=seed + i, taper=(0.0, 0.8)))
    pen.append(outline(pts, min(1.1, max(0.9, min(rx, ry) * 0.05)), INK, seed=seed))
    out.append(inked("".join(pen)))
    return grained("".join(out))


def lid_svg(side, level):
    if level is None:
        x, y, w, h = SIZES["lid" + side]
        body = lid_shape(w / 2, h / 2, w / 2 - 2.2, h / 2 - 2.2, 900 + (side == "R"))
        return doc("lid" + side, body, seed=9, wobble=0.4)
    cx, cy, rx, ry = eye_ellipse(level, side)
    body = lid_shape(cx, cy, rx + 0.5, ry + 0.5, level + (side == "R"))
    return doc("lid%s%d" % (side, level), body, seed=9, wobble=0.4)


# ----------------------------------------------------------------------------------------------
# Controls on the box: knob body and cap, label, lamp.

KP = P("knobPivot")
KNOB_REST = LAYOUT["knobAngle"][0]


def knob_body_svg():
    cx, cy = KP
    d = [radial("skirt", cx - 8, cy - 10, 30, [(0, "#6e3f22", 1), (0.7, "#4a2814", 1), (1, "#2e190c", 1)])]
    out = []
    out.append(soft(ellipse(cx + 2.5, cy + 3, 24.5, 24, "#1e1008", 0.6), 2))
    ticks = []
    for i in range(11):
        a = -135 + 27 * i
        major = i in (0, 5, 10)
        p0, p1 = polar(cx, cy, 25.8, a), polar(cx, cy, 30.0 if major else 28.6, a)
        ticks.append(stroke([p0, p1], 1.5 if major else 1.0, INK, 0.9, seed=i, taper=(0.0, 0.5)))
    arc = [polar(cx, cy, 25.2, -135 + 270 * i / 30) for i in range(31)]
    ticks.append(stroke(arc, 0.8, INK, 0.6, taper=(0.05, 0.05)))
    out.append(inked("".join(ticks)))
    out.append(ellipse(cx, cy, 23.6, 23.6, "url(#skirt)"))
    out.append(stroke(ellipse_arc(cx, cy, 22.6, 22.6, 150, 280, 12), 1.6, "#b07a4a", 0.6, taper=(0.3, 0.3)))
    out.append(inked(outline(ellipse_points(cx, cy, 23.6, 23.6, 26), 1.6, INK, seed=12)))
    return doc("knobBody", grained("".join(out)), seed=13, wobble=0.6, extra_defs="".join(d))


def knob_svg():
    cx, cy = KP
    d = [radial("cap", cx, cy, 22, [(0, "#b06a3c", 1), (0.55, "#9a5630", 1), (0.85, "#7c4022", 1), (1, "#5a2c15", 1)]),
         radial("capTop", cx, cy, 16, [(0, "#a45f35", 1), (0.8, "#8e4e2b", 1), (1, "#b77447", 1)])]
    out = []
    out.append(ellipse(cx, cy, 21.5, 21.5, "url(#cap)"))
    # Knurled rim: notches all round so the cap looks the same lit from any turn.
    notches = []
    for i in range(30):
        a = i * 12
        p0, p1 = polar(cx, cy, 17.6, a), polar(cx, cy, 21.2, a)
        notches.append(stroke([p0, p1], 1.0, "#3a1d0d", 0.55, seed=i, taper=(0.1, 0.1)))
    out.append("".join(notches))
    out.append(ellipse(cx, cy, 16.5, 16.5, "url(#capTop)"))
    out.append(stroke(ellipse_arc(cx, cy, 16.5, 16.5, 0, 360, 28), 0.9, "#d99a66", 0.55, taper=(0, 0)))
    for r, c, o in ((12.5, "#5a2c15", 0.45), (13.3, "#d08a58", 0.35), (8.0, "#5a2c15", 0.35), (8.7, "#d08a58", 0.3)):
        out.append(stroke(ellipse_arc(cx, cy, r, r, 0, 360, 28), 0.6, c, o, taper=(0, 0)))
    # Pointer line towards the rest angle.
    p0, p1 = polar(cx, cy, 4.0, KNOB_REST), polar(cx, cy, 15.2, KNOB_REST)
    out.append(stroke([p0, p1], 3.2, "#f4e3c0", 1, seed=3, taper=(0.15, 0.1)))
    # Its shadow runs beside it on the side away from the light, not across it, so the cream line
    # itself reads at the rest angle.
    sx, sy = 2.3 * math.cos(math.radians(KNOB_REST)), 2.3 * math.sin(math.radians(KNOB_REST))
    out.append(stroke([(x + sx, y + sy) for x, y in (p0, p1)], 0.9, INK, 0.6, seed=4))
    out.append(inked(outline(ellipse_points(cx, cy, 21.5, 21.5, 30), 1.7, INK, seed=14) +
                     outline(ellipse_points(cx, cy, 16.5, 16.5, 24), 0.9, INK, opacity=0.7, seed=15)))
    return doc("knob", grained("".join(out)), seed=15, wobble=0.5, grain=0.25, extra_defs="".join(d))


# Hand-lettering: letters as pen strokes in a unit box (x 0..1, y 0..1).
LETTERS = {
    "S": [[(0.9, 0.12), (0.5, 0.0), (0.1, 0.2), (0.3, 0.45), (0.75, 0.58), (0.9, 0.82), (0.5, 1.0), (0.08, 0.88)]],
    "Q": [[(0.5, 0.0), (0.05, 0.3), (0.1, 0.8), (0.55, 1.0), (0.95, 0.65), (0.85, 0.15), (0.5, 0.0)], [(0.55, 0.7), (1.0, 1.08)]],
    "U": [[(0.08, 0.0), (0.1, 0.7), (0.5, 1.0), (0.9, 0.7), (0.92, 0.0)]],
    "E": [[(0.9, 0.02), (0.1, 0.0), (0.08, 1.0), (0.92, 0.98)], [(0.1, 0.5), (0.72, 0.48)]],
    "Z": [[(0.08, 0.02), (0.92, 0.0), (0.08, 1.0), (0.94, 0.98)]],
}


def lettering(text, x, y, w, h, spacing, width, seed, colour=INK):
    out = []
    rnd = random.Random(seed)
    for i, ch in enumerate(text):
        lx = x + i * (w + spacing) + rnd.uniform(-0.4, 0.4)
        ly = y + rnd.uniform(-0.6, 0.6)
        for k, path in enumerate(LETTERS[ch]):
            pts = [(lx + px * w, ly + py * h) for px, py in path]
            if ch in "EZ":
                for j in range(len(pts) - 1):
                    out.append(stroke([pts[j], pts[j + 1]], width, colour, 1, seed=seed + i * 3 + k + j, taper=(0.15, 0.25)))
            else:
                out.append(stroke(pts, width, colour, 1, seed=seed + i * 3 + k, taper=(0.12, 0.22)))
    return "".join(out)


def label_svg():
    x, y, w, h = R("label")
    rot = -2.2
    cx, cy = x + w / 2, y + h / 2
    out = []
    # Inset so that, turned and with its shadow, the label stays inside its canvas.
    corners = [(x + 4, y + 4), (x + w - 5, y + 3.5), (x + w - 4.5, y + h - 5.5), (x + 4.5, y + h - 5)]
    # Close neighbours round each corner keep the spline from bulging out past the sides.
    paper = []
    for i, c in enumerate(corners):
        paper += [toward(c, corners[i - 1], 2.5), c, toward(c, corners[(i + 1) % 4], 2.5)]
    out.append(soft(blob([(px + 0.8, py + 1.0) for px, py in paper], "#2a1808", 0.45), 0.8))
    shine = soft(blob([(x + 4, y + 4), (x + w - 6, y + 3.5), (x + w - 8, y + 9), (x + 5, y + 9)], "#fff6df", 0.5), 2)
    out.append('<clipPath id="paperClip"><path d="%s"/></clipPath>' % smooth_path(paper))
    out.append(grained(blob(paper, PAPER) + '<g clip-path="url(#paperClip)">%s</g>' % shine))
    out.append(inked(outline(paper, 1.0, INK_SOFT, seed=3)))
    # Tape over the two upper corners.
    for tx, ang in ((x + 7, -30), (x + w - 8, 28)):
        tp = ellipse_points(tx, y + 6, 4.2, 1.8, 8)
        out.append('<g transform="rotate(%s %s %s)">%s</g>' % (ang, f(tx), f(y + 6), blob(tp, "#e6dcc0", 0.6)))
    out.append(inked(lettering("SQUEEZE", x + 8.5, y + 7.2, 6.2, 10.5, 2.2, 1.7, seed=5)))
    body = '<g transform="rotate(%s %s %s)">%s</g>' % (rot, f(cx), f(cy), "".join(out))
    return doc("label", body, seed=17, wobble=0.55)


LC = P("lampCentre")


def lamp_svg():
    cx, cy = LC
    d = [linear("ring", cx - 9, cy - 9, cx + 9, cy + 9, [(0, "#efdcb0", 1), (0.45, "#a88a58", 1), (1, "#4e3b24", 1)]),
         radial("lens", cx - 2, cy - 2.5, 8, [(0, "#8a6438", 1), (0.6, "#5c3d1e", 1), (1, "#36220f", 1)])]
    out = []
    out.append(soft(ellipse(cx + 0.9, cy + 1.1, 8.0, 8.0, "#1e1008", 0.55), 0.5))
    out.append(ellipse(cx, cy, 8.3, 8.3, "url(#ring)"))
    out.append(ellipse(cx, cy, 5.8, 5.8, "url(#lens)"))
    for k in range(3):
        out.append(stroke([(cx - 5 + k * 2.6, cy - 5), (cx - 5 + k * 2.6, cy + 5)], 0.45, "#2b1a0c", 0.35, taper=(0.3, 0.3)))
    out.append(ellipse(cx - 2.4, cy - 2.8, 2.2, 1.3, "#fff2d0", 0.55, extra=' transform="rotate(-35 %s %s)"' % (f(cx - 2.4), f(cy - 2.8))))
    out.append(inked(outline(ellipse_points(cx, cy, 8.3, 8.3, 20), 0.9, INK, seed=2, breaks=False) +
                     outline(ellipse_points(cx, cy, 5.8, 5.8, 18), 0.7, INK, opacity=0.8, seed=3, breaks=False)))
    return doc("lamp", grained("".join(out)), seed=19, wobble=0.4, extra_defs="".join(d))


def lamp_lit_svg():
    cx, cy = LC
    d = [radial("lit", cx, cy, 7.6, [(0, "#fffbe8", 1), (0.3, "#fff0b8", 1), (0.65, AMBER, 1), (0.9, "#e59a3a", 1), (1, "#c07a30", 0.0)], fx=cx - 1, fy=cy - 1.2)]
    out = []
    out.append(ellipse(cx, cy, 7.4, 7.2, "url(#lit)"))
    out.append(ellipse(cx, cy, 5.8, 5.8, "#ffe08a", 0.35))
    for k in range(3):
        out.append(stroke([(cx - 5 + k * 2.6, cy - 5), (cx - 5 + k * 2.6, cy + 5)], 0.45, "#c9782a", 0.3, taper=(0.3, 0.3)))
    out.append(ellipse(cx - 2.4, cy - 2.8, 2.2, 1.3, "#ffffff", 0.75, extra=' transform="rotate(-35 %s %s)"' % (f(cx - 2.4), f(cy - 2.8))))
    return doc("lampLit", "".join(out), seed=21, extra_defs="".join(d))


def lamp_rays_svg():
    cx, cy = LC
    x, y, w, h = R("lampRays")
    d = [radial("halo", cx, cy, 11.5, [(0, "#ffd27a", 0.0), (0.45, "#ffc857", 0.42), (0.75, "#ffb347", 0.14), (1, "#ff9a3d", 0.0)],
                transform="translate(%s %s) scale(1.25 1) translate(%s %s)" % (f(cx), f(cy), f(-cx), f(-cy)))]
    out = ['<rect x="%s" y="%s" width="%s" height="%s" fill="url(#halo)"/>' % (f(x), f(y), f(w), f(h))]
    rays = []
    rnd = random.Random(4)
    for i in range(14):
        a = i * 360 / 14 + rnd.uniform(-6, 6)
        r0 = 9.8
        # Keep each ray inside the picture's rectangle.
        ex = (x + 2.0 - cx, x + w - 2.0 - cx)
        ey = (y + 2.0 - cy, y + h - 2.0 - cy)
        sa, ca = math.sin(math.radians(a)), -math.cos(math.radians(a))
        lim = min([(e / sa) for e in ex if sa and e / sa > 0] + [(e / ca) for e in ey if ca and e / ca > 0])
        r1 = min(lim, r0 + (5.5 if i % 2 else 8.0) + rnd.uniform(-1, 1))
        rays.append(stroke([polar(cx, cy, r0, a), polar(cx, cy, r1, a)], 1.7 if i % 2 == 0 else 1.2, "#ffd77a", 0.85, seed=i, taper=(0.2, 0.7)))
    out.append(soft("".join(rays), 0.5))
    out.append("".join(rays))
    return doc("lampRays", "".join(out), seed=23, extra_defs="".join(d))


# ----------------------------------------------------------------------------------------------
# Meter needle and its cover.

def needle_svg():
    px, py = PIVOT
    tip = polar(px, py, 26.5, NEEDLE_REST)
    # It starts just out of its pivot, which the meter cover's cap hides, so nothing reaches the
    # canvas edge below the pivot.
    tail = polar(px, py, 1.6, NEEDLE_REST)
    shade = polar(px, py, 4.5, NEEDLE_REST)
    out = [soft(stroke([(shade[0] + 0.8, shade[1] + 1), (tip[0] + 0.8, tip[1] + 1)], 1.6, "#2b1d12", 0.35, taper=(0.0, 0.8)), 0.5)]
    out.append(stroke([tail, tip], 1.7, "#24150c", 1, seed=2, taper=(0.0, 0.85), jitter=0.05))
    out.append(stroke([polar(px, py, 18, NEEDLE_REST), tip], 1.0, "#b8432a", 1, seed=3, taper=(0.0, 0.8), jitter=0.0))
    return doc("needle", "".join(out), seed=25, wobble=0.2)


def meter_cover_svg():
    x, y, w, h = R("meterCover")
    cx = x + w / 2
    d = [linear("cov", x, y, x + w * 0.6, y + h, [(0, "#8a6a44", 1), (0.5, "#4e3822", 1), (1, "#2a1c10", 1)])]
    top = [(x + 3.0, y + h - 3.2), (x + 6.5, y + 6.2), (cx, y + 2.3), (x + w - 6.5, y + 6.2), (x + w - 3.0, y + h - 3.2)]
    shape = top + [(x + w - 3.8, y + h - 2.3), (x + 3.8, y + h - 2.3)]
    out = [soft(blob([(px + 0.6, py + 0.8) for px, py in shape], "#140b05", 0.5), 0.5)]
    out.append(blob(shape, "url(#cov)"))
    out.append(stroke([(px, py + 1.1) for px, py in top[1:4]], 1.0, "#d8b884", 0.55, taper=(0.3, 0.3)))
    px, py = PIVOT
    out.append(ellipse(px, py + 0.8, 1.7, 1.7, "#c7ab7a"))
    out.append(ellipse(px - 0.4, py + 0.4, 0.6, 0.6, "#fff0d0", 0.8))
    out.append(inked(outline(shape, 1.1, INK, seed=4, breaks=False)))
    return doc("meterCover", grained("".join(out)), seed=27, wobble=0.4, extra_defs="".join(d))


# ----------------------------------------------------------------------------------------------
# Smoke and haze.

def plume_svg():
    """Smoke from the cigarette's tip: its root is the layout's plumeRoot, which the editor puts on
    the tip. Near the root the stream is left undisturbed, so it starts on the tip itself; higher up
    the wisp filter tears it into curls."""
    rx, ry = P("plumeRoot")
    x, y, w, h = R("plume")
    # Screen "up" after the editor's -40 degree tilt is 50 degrees above this picture's +x axis.
    ux, uy = math.cos(math.radians(-50)), math.sin(math.radians(-50))
    nx, ny = -uy, ux
    out = []
    for k, (amp, freq, ph, wid, op, length) in enumerate(
            ((6, 2.0, 0.0, 11, 0.5, 195), (9, 1.6, 1.8, 16, 0.32, 180), (4, 2.8, 3.7, 7, 0.55, 145))):
        pts = []
        for i in range(31):
            s = i / 30.0
            sway = amp * (0.3 + 2.2 * s) * math.sin(freq * 2 * math.pi * s + ph) * min(1.0, s * 6) + 16 * s * s * (k - 1)
            pts.append((rx + ux * length * s + nx * sway, ry + uy * length * s + ny * sway))
        # A thin, denser stream from the tip that opens into a broad, fading billow higher up.
        out.append(soft(stroke(pts, wid, "#e4dccd", op, seed=k, taper=(0.06, 0.45), jitter=0.4), 2))
        out.append(soft(stroke(pts[:22], wid * 0.35, "#f3eee5", op * 0.8, seed=k + 5, taper=(0.02, 0.6), jitter=0.5), 1))
        out.append(soft(stroke(pts[9:], wid * 3.0, "#d9d0c0", op * 0.4, seed=k + 9, taper=(0.35, 0.45), jitter=0.6), 6))
    smoke = "".join(out)
    # The editor lets each plume drift up to 26 design pixels along its tilt (this picture's +x
    # axis) while it fades in and out; a fading stem back along -x keeps the smoke joined to the
    # tip through the brightest part of that drift.
    stem_len = 24.0
    stem = [(rx - stem_len, ry + 0.8), (rx - stem_len * 0.5, ry + 0.4), (rx + 6 * ux, ry + 6 * uy)]
    stem_defs = linear("stemFade", rx - stem_len, ry, rx, ry, [(0, "#efe9dd", 0), (0.55, "#efe9dd", 0.75), (1, "#efe9dd", 1)])
    stem_svg = (soft(stroke(stem, 3.2, "url(#stemFade)", 0.7, seed=12, taper=(0.3, 0.0), jitter=0.3), 1) +
                stroke(stem, 1.3, "url(#stemFade)", 0.6, seed=13, taper=(0.3, 0.0), jitter=0.3))
    fx, fy = x - 10, y - 10
    defs = ('<filter id="wisp" filterUnits="userSpaceOnUse" x="%s" y="%s" width="%s" height="%s">'
            '<feTurbulence type="fractalNoise" baseFrequency="0.03" numOctaves="3" seed="4" result="n"/>'
            '<feDisplacementMap in="SourceGraphic" in2="n" scale="20" xChannelSelector="R" yChannelSelector="G"/>'
            '</filter>' % (f(fx), f(fy), f(w + 20), f(h + 20)))
    # The torn smoke fades in over the first 40 pixels from the root while the undisturbed stream fades out.
    for name, inner, outer in (("wispFar", "#000", "#fff"), ("wispNear", "#fff", "#000")):
        defs += radial(name + "G", rx, ry, 40, [(0, inner, 1), (0.3, inner, 1), (1, outer, 1)])
        defs += ('<mask id="%s" maskUnits="userSpaceOnUse" x="%s" y="%s" width="%s" height="%s">'
                 '<rect x="%s" y="%s" width="%s" height="%s" fill="url(#%sG)"/></mask>'
                 % (name, f(x), f(y), f(w), f(h), f(x), f(y), f(w), f(h), name))
    body = ('<g mask="url(#wispFar)"><g filter="url(#wisp)">%s</g></g><g mask="url(#wispNear)">%s</g>%s'
            % (smoke, smoke, stem_svg))
    return doc("plume", body, seed=29, extra_defs=defs + stem_defs)


def haze_svg():
    defs = ('<filter id="veil" filterUnits="userSpaceOnUse" x="0" y="0" width="560" height="420" color-interpolation-filters="sRGB">'
            '<feTurbulence type="fractalNoise" baseFrequency="0.0065 0.011" numOctaves="4" seed="8" result="n"/>'
            '<feColorMatrix in="n" type="matrix" values="0 0 0 0 0.86  0 0 0 0 0.81  0 0 0 0 0.72  1.25 0 0 0 -0.55"/>'
            '</filter>')
    defs += ('<filter id="edgeSoft" filterUnits="userSpaceOnUse" x="0" y="0" width="560" height="420">'
             '<feGaussianBlur stdDeviation="7"/></filter>'
             '<mask id="edge" maskUnits="userSpaceOnUse" x="0" y="0" width="560" height="420">'
             '<rect x="12" y="12" width="536" height="396" fill="#fff" filter="url(#edgeSoft)"/></mask>')
    out = ['<rect width="560" height="420" fill="#d9cdb6" filter="url(#veil)"/>']
    rnd = random.Random(12)
    wisps = []
    for k in range(9):
        y0 = rnd.uniform(30, 400)
        pts = [(-20 + i * 70, y0 + 14 * math.sin(i * 0.9 + k) + rnd.uniform(-5, 5)) for i in range(10)]
        wisps.append(stroke(pts, rnd.uniform(6, 16), "#e2d8c4", rnd.uniform(0.12, 0.22), seed=k, taper=(0.3, 0.3), jitter=0.5))
    out.append(soft("".join(wisps), 6))
    return doc("haze", '<g mask="url(#edge)">%s</g>' % "".join(out), seed=31, extra_defs=defs)


# ----------------------------------------------------------------------------------------------
# Ash, screws, moth.

TD = P("tipDrawn")


def ash_bit(x, y, r, seed):
    rnd = random.Random(seed)
    pts = ellipse_points(x, y, r, r * rnd.uniform(0.6, 0.9), 7, wobble=0.3, seed=seed)
    return blob(pts, rnd.choice(["#9a928a", "#857c73", "#b0a89c"])) + ellipse(x - r * 0.3, y - r * 0.3, r * 0.35, r * 0.25, "#d8d0c4", 0.7)


def ash_fall_svg():
    """Flakes of ash dropping from under the tip and drifting on the draught (the way the smoke
    leans) down onto the top of the heap."""
    out = []
    land = (HEAP_X + 1.5, HEAP_BASE - 11.5)
    steps = (0.0, 0.14, 0.3, 0.46, 0.62, 0.78, 0.92, 1.0)
    bits = []
    for i, s in enumerate(steps):
        x = lerp(TD[0] + 0.2, land[0], s ** 2.2)
        y = lerp(240.0, land[1], s)
        bits.append((x, y, lerp(2.9, 1.0, s)))
    streaks = []
    for i, (bx, by, r) in enumerate(bits):
        r *= 1.35
        # A short streak back along the path it came down.
        px, py = bits[i - 1][:2] if i else (bx - 0.1, by - 4)
        back = toward((bx, by), (px, py), min(10 + r * 2, math.hypot(bx - px, by - py) * 0.6))
        streaks.append(stroke([back, toward((bx, by), (px, py), r + 1)], r * 0.9, "#d2c9bb", 0.5, seed=i, taper=(0.8, 0.1)))
        out.append(soft(ellipse(bx + 0.4, by + 0.5, r * 1.1, r * 0.9, "#1a120c", 0.4), 0.4))
        out.append(ash_bit(bx, by, r, i + 3))
        rnd = random.Random(i)
        for _ in range(2):
            out.append(ellipse(bx + rnd.uniform(-4, 4), by + rnd.uniform(-6 if i else -2, 3), 0.45, 0.45, "#a79f94", 0.8))
    return doc("ashFall", soft("".join(streaks), 0.4) + "".join(out), seed=33)


HEAP_X, HEAP_BASE = 394.0, 404.0  # centre and foot of the ash heap on the floor


def ash_heap_svg():
    out = []
    cx, base = HEAP_X, HEAP_BASE
    out.append(soft(ellipse(cx + 3, base + 1.2, 24, 2.6, "#080503", 0.6), 1))
    pile = [(cx - 23, base + 1), (cx - 15, base - 5), (cx - 6, base - 10.5), (cx + 3, base - 12), (cx + 10, base - 8), (cx + 19, base - 3), (cx + 24, base + 1), (cx, base + 3)]
    d = [linear("ashg", cx - 10, base - 12, cx + 10, base + 2, [(0, "#c2b9ab", 1), (0.6, "#8f877c", 1), (1, "#5f584f", 1)])]
    out.append(grained(blob(pile, "url(#ashg)")))
    rnd = random.Random(6)
    for _ in range(16):
        px = cx + rnd.uniform(-18, 18)
        py = base - rnd.uniform(0, 9) * (1 - abs(px - cx) / 24)
        out.append(ellipse(px, py, rnd.uniform(0.4, 1.1), rnd.uniform(0.3, 0.8), rnd.choice(["#4a433c", "#d4ccbf", "#6d655c"]), 0.9))
    for px, r in ((cx - 21, 1.2), (cx + 28, 1.1), (cx - 23.5, 0.8), (cx + 32, 0.9)):
        out.append(ash_bit(px, base, r, int(px)))
    out.append(inked(stroke([pile[0], pile[1], pile[2], pile[3], pile[4], pile[5], pile[6]], 1.0, "#2b2520", 0.7, taper=(0.3, 0.3))))
    return doc("ashHeap", "".join(out), seed=35, wobble=0.6, extra_defs="".join(d))


def inset_group(content, cx, cy, k):
    """Content shrunk by k about (cx, cy), to keep a tightly framed picture off its canvas edge."""
    return '<g transform="translate(%s %s) scale(%s) translate(%s %s)">%s</g>' % (f(cx), f(cy), f(k), f(-cx), f(-cy), content)


def screw0_svg():
    x, y, w, h = R("screw0")
    cy = y + h / 2
    d = [linear("steel0", x, y, x, y + h, [(0, "#ded0b2", 1), (0.45, "#9c8e75", 1), (1, "#4d4334", 1)])]
    out = []
    head = [(x + 1, y + 1.3), (x + 4.8, y + 1.8), (x + 5.5, cy), (x + 4.8, y + h - 1.8), (x + 1, y + h - 1.3), (x + 1.6, cy)]
    shank = [(x + 5.2, cy - 2.6), (x + 17, cy - 2.1), (x + w - 0.8, cy), (x + 17, cy + 2.1), (x + 5.2, cy + 2.6)]
    out.append('<path d="%s" fill="url(#steel0)"/>' % poly_path(shank))
    out.append(blob(head, "url(#steel0)"))
    threads = []
    for i in range(6):
        tx = x + 7 + i * 2.3
        s = 2.6 - 0.2 * i
        threads.append(stroke([(tx, cy - s), (tx + 1.6, cy + s)], 0.6, INK, 0.85, taper=(0.1, 0.1)))
    out.append(inked("".join(threads) + outline(shank, 0.8, INK, seed=2, breaks=False) + outline(head, 0.9, INK, seed=3, breaks=False) +
                     stroke([(x + 3.0, y + 2.6), (x + 3.4, y + h - 2.6)], 0.8, INK, 0.8)))
    return doc("screw0", inset_group("".join(out), x + w / 2, y + h / 2, 0.86), seed=37, wobble=0.25, extra_defs="".join(d))


def screw1_svg():
    x, y, w, h = R("screw1")
    d = [linear("steel1", x, y, x + w, y + h, [(0, "#ded0b2", 1), (0.45, "#9c8e75", 1), (1, "#4d4334", 1)])]
    hx, hy = x + 5.2, y + 5.0
    ang = math.radians(42)
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    def at(s, q):
        return (hx + ux * s + nx * q, hy + uy * s + ny * q)
    shank = [at(2, -2.3), at(11, -1.9), at(15.8, 0), at(11, 1.9), at(2, 2.3)]
    out = ['<path d="%s" fill="url(#steel1)"/>' % poly_path(shank)]
    out.append(ellipse(hx, hy, 4.4, 3.9, "url(#steel1)", extra=' transform="rotate(42 %s %s)"' % (f(hx), f(hy))))
    threads = []
    for i in range(4):
        s = 4.5 + i * 2.4
        threads.append(stroke([at(s, -2.1), at(s + 1.4, 2.1)], 0.55, INK, 0.85, taper=(0.1, 0.1)))
    out.append(inked("".join(threads) + outline(shank, 0.8, INK, seed=2, breaks=False) +
                     outline(ellipse_points(hx, hy, 4.2, 3.7, 12), 0.9, INK, seed=3, breaks=False) +
                     stroke([at(-2.8, -1.6), at(2.0, 1.8)], 0.9, INK, 0.9)))
    return doc("screw1", inset_group("".join(out), x + w / 2, y + h / 2, 0.86), seed=39, wobble=0.25, extra_defs="".join(d))


def moth_body_svg():
    x, y, w, h = R("mothBody")
    d = [linear("fur", x, y, x + w, y + h, [(0, "#d9c8a4", 1), (0.5, "#a8916c", 1), (1, "#6e5b41", 1)])]
    body = [(x + 3.5, y + 8.5), (x + 7, y + 6.2), (x + 12.5, y + 6.4), (x + w - 0.8, y + 8.8), (x + 12, y + h - 0.8), (x + 6, y + h - 1.2)]
    head = ellipse_points(x + 4.2, y + 9.5, 2.8, 2.6, 10)
    out = [blob(body, "url(#fur)"), blob(head, "#8d7858")]
    fuzz = []
    rnd = random.Random(3)
    for i in range(12):
        px, py = x + rnd.uniform(6, 15), y + rnd.uniform(7, 12.5)
        fuzz.append(stroke([(px, py), (px + rnd.uniform(-1, 1), py - 1.2)], 0.4, "#f0e2c2", 0.6))
    out.append("".join(fuzz))
    ant = [stroke([(x + 3.5, y + 7.5), (x + 2.2, y + 3.5), (x + 1.2, y + 0.8)], 0.6, INK, 1, taper=(0.0, 0.5)),
           stroke([(x + 4.8, y + 7.2), (x + 5.2, y + 3.2), (x + 6.8, y + 0.8)], 0.6, INK, 1, taper=(0.0, 0.5))]
    for (ax, ay) in ((x + 1.8, y + 2.4), (x + 5.6, y + 2.4)):
        ant.append(stroke([(ax - 1.2, ay + 0.4), (ax + 1.2, ay - 0.4)], 0.45, INK, 0.8))
    out.append(inked("".join(ant) + outline(body, 0.8, INK, seed=2, breaks=False) + outline(head, 0.7, INK, seed=3, breaks=False)))
    out.append(ellipse(x + 3.3, y + 9.0, 0.7, 0.7, "#120a05"))
    # Shrunk about the point between its wing and leg hinges, which hardly move.
    return doc("mothBody", grained(inset_group("".join(out), x + 11.5, y + 7.8, 0.84)), seed=41, wobble=0.25, extra_defs="".join(d))


def moth_wings_svg():
    rx, ry = P("mothWingRoot")
    x, y, w, h = R("mothWings")
    d = [linear("wing", rx, ry - 9, x + w, y + h, [(0, "#cbb790", 1), (0.5, "#a58e68", 1), (1, "#7a6549", 1)])]
    wing = [(rx + 0.6, ry - 0.8), (rx + 4.0, y + 2.2), (rx + 13, y + 1.8), (x + w - 5, y + 8.5), (x + w - 1.2, y + 16.5),
            (x + w - 4.5, y + h - 3.0), (rx + 14, y + h - 1.2), (rx + 5, ry + 10.5), (rx + 1.2, ry + 3.2)]
    out = [blob(wing, "url(#wing)")]
    marks = []
    # Two darker bands parallel to the outer edge, a ringed eye spot, dots along the rim.
    for k, (sc, op) in enumerate(((0.78, 0.55), (0.55, 0.4))):
        band = [(rx + (px - rx) * sc, ry + (py - ry) * sc) for px, py in wing[2:7]]
        marks.append(stroke(band, 1.6 - 0.4 * k, "#5a4630", op, seed=k, taper=(0.3, 0.3)))
    marks.append(ellipse(rx + 11.5, ry - 1.0, 2.4, 1.9, "#4a3826", 0.85))
    marks.append(ellipse(rx + 11.2, ry - 1.3, 1.0, 0.8, "#eadfc6", 0.9))
    for k in range(9):
        px, py = catmull(wing[3:7], 4)[min(k * 1, 12)]
        px, py = rx + (px - rx) * 0.93, ry + (py - ry) * 0.93
        marks.append(ellipse(px, py, 0.6, 0.6, "#3e2f1f", 0.75))
    marks.append(stroke([(rx + 1, ry + 0.5), (rx + 9, ry + 1.5), (x + w - 3, y + 17)], 0.5, "#4d3b28", 0.6, taper=(0.1, 0.6)))
    out.append("".join(marks))
    out.append(inked(outline(wing, 0.9, INK, seed=4, breaks=False)))
    return doc("mothWings", grained(inset_group("".join(out), rx, ry, 0.92)), seed=43, wobble=0.3, extra_defs="".join(d))


def moth_legs_svg():
    rx, ry = P("mothLegRoot")
    feet = [((rx - 4, ry + 3.5), (299.8, 403.5)), ((rx, ry + 4), (306.5, 403.6)), ((rx + 3.5, ry + 3.5), (317.0, 403.4))]
    out = []
    for i, (knee, foot) in enumerate(feet):
        out.append(stroke([(rx + (i - 1) * 1.5, ry + 0.9), knee, foot], 0.8, INK, 1, seed=i, taper=(0.0, 0.4), smooth=False))
        out.append(stroke([foot, (foot[0] + (1.4 if i else -1.4), foot[1] + 0.2)], 0.55, INK, 1, taper=(0.0, 0.5), smooth=False))
    return doc("mothLegs", inked("".join(out)), seed=45, wobble=0.2)


def svg(name):
    if name == "panel":
        return panel_svg()
    if name.startswith("box"):
        return box_svg(int(name[3:]))
    if name == "puff":
        return puff_svg()
    if name.startswith("puff"):
        return puff_svg(int(name[4:]))
    if name in ("lidL", "lidR"):
        return lid_svg(name[3], None)
    if name.startswith("lid"):
        return lid_svg(name[3], int(name[4:]))
    table = {"knobBody": knob_body_svg, "knob": knob_svg, "label": label_svg, "lamp": lamp_svg,
             "lampLit": lamp_lit_svg, "lampRays": lamp_rays_svg, "needle": needle_svg,
             "meterCover": meter_cover_svg, "plume": plume_svg, "haze": haze_svg, "ashFall": ash_fall_svg,
             "ashHeap": ash_heap_svg, "screw0": screw0_svg, "screw1": screw1_svg, "mothBody": moth_body_svg,
             "mothWings": moth_wings_svg, "mothLegs": moth_legs_svg}
    return table[name]()
