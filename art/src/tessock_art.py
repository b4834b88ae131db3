"""The Tessock scene's pictures, written as SVG in design pixels.

Each picture's viewBox is its own layout rectangle from art/art.json, so the drawing coordinates
below are the scene's coordinates and every part lines up with the entries around it. The box, its
face, cheeks and lids are in box_face.py. Light comes from the top left throughout.
"""
import math
import random

from ink import (INK, INK_SOFT, PAPER, AMBER, f, stroke, outline, blob, ellipse, linear, radial,
                 catmull, smooth_path, poly_path, ellipse_points, ellipse_arc, polar)

from picture import LAYOUT, R, P, doc, inked, grained, soft, lerp, toward, inset_group
from picture import SIZES  # noqa: F401 (the exporter finds every picture here)
from box_face import box_svg, puff_svg, lid_svg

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
