"""The box with its face in six levels of misery, the blown-out cheeks and the closed lids.

The six box levels come from one parametric face (`box_svg`), so they stay the same character
while it is squashed harder; the cheeks and lids are drawn for each level's face.
"""
import math
import random

from ink import (INK, INK_SOFT, AMBER, ACCENT, f, stroke, outline, blob, ellipse, linear, radial,
                 catmull, smooth_path, poly_path, ellipse_points, ellipse_arc, polar)

from picture import LAYOUT, LEVELS, SIZES, R, P, doc, inked, grained, soft, lerp, toward

# ----------------------------------------------------------------------------------------------
# The box with its face, in six levels of misery.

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
