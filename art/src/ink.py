"""Drawing helpers for the Tessock pictures: hand-drawn tapered strokes, shapes and SVG filters.

Everything is in design pixels; a picture's SVG uses its layout rectangle as viewBox, so what is
drawn here lands exactly where the editor places it.
"""
import math
import random

INK = "#2b1d12"
INK_SOFT = "#4a3322"
CREAM = "#f4e3c0"
PAPER = "#ead7b0"
CARD = "#bf9460"
CARD_LIGHT = "#d9b47c"
CARD_DARK = "#8f6a3f"
CARD_DEEP = "#6e4e2c"
AMBER = "#ffc857"
ACCENT = "#ff7a3d"
ACCENT_DARK = "#8a4a2a"
LAMP_AMBER = "#c79a52"
SEPIA = "#4f4130"
SEPIA_VALUE = "#bfa06a"
DOTS = "#cdb88e"


def f(v):
    """Short number text for path data."""
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def catmull(points, per_segment=10, closed=False):
    """Samples a Catmull-Rom spline through the points."""
    pts = list(points)
    if len(pts) < 2:
        return pts
    if closed:
        ext = [pts[-1]] + pts + [pts[0], pts[1]]
        segs = len(pts)
    else:
        ext = [pts[0]] + pts + [pts[-1]]
        segs = len(pts) - 1
    out = []
    for i in range(segs):
        p0, p1, p2, p3 = ext[i], ext[i + 1], ext[i + 2], ext[i + 3]
        for k in range(per_segment):
            t = k / per_segment
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    if not closed:
        out.append(pts[-1])
    return out


def poly_path(pts, closed=True):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
    return d + (" Z" if closed else "")


def smooth_path(points, closed=True, per_segment=8):
    return poly_path(catmull(points, per_segment, closed), closed)


def ellipse_points(cx, cy, rx, ry, n=28, wobble=0.0, seed=1, start=0.0):
    rnd = random.Random(seed)
    pts = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        k = 1 + (rnd.uniform(-wobble, wobble) if wobble else 0)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return pts


def ellipse_arc(cx, cy, rx, ry, a0, a1, n=16):
    """Points along an ellipse from angle a0 to a1 (degrees, 0 = right, clockwise on screen)."""
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def stroke(points, width, colour=INK, opacity=1.0, taper=(0.25, 0.3), seed=0, smooth=True,
           closed=False, jitter=0.12, extra=""):
    """A brush stroke along the points: a filled outline whose width swells in the middle and
    tapers at both ends, with a little irregularity so that it reads as drawn by hand."""
    pts = catmull(points, 8, closed) if smooth and len(points) > 2 else list(points)
    if len(pts) == 2:
        (x0, y0), (x1, y1) = pts
        pts = [(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8) for i in range(9)]
    if closed:
        pts = pts + [pts[0]]
    n = len(pts)
    lengths = [0.0]
    for i in range(1, n):
        lengths.append(lengths[-1] + math.hypot(pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]))
    total = lengths[-1] or 1.0
    rnd = random.Random(seed * 7919 + n)
    phase = rnd.uniform(0, 6.28)
    left, right = [], []
    for i in range(n):
        t = lengths[i] / total
        if closed:
            w = 1.0
        else:
            a, b = taper
            w = 1.0
            if a > 0 and t < a:
                w = math.sin(0.5 * math.pi * t / a) ** 0.8
            if b > 0 and t > 1 - b:
                w = min(w, math.sin(0.5 * math.pi * (1 - t) / b) ** 0.8)
            w = max(w, 0.12)
        w *= 1 + jitter * math.sin(phase + t * 11.0) * math.sin(t * 5.3 + 1.1)
        hw = 0.5 * width * w
        j0 = max(i - 1, 0)
        j1 = min(i + 1, n - 1)
        dx = pts[j1][0] - pts[j0][0]
        dy = pts[j1][1] - pts[j0][1]
        d = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / d, dx / d
        left.append((pts[i][0] + nx * hw, pts[i][1] + ny * hw))
        right.append((pts[i][0] - nx * hw, pts[i][1] - ny * hw))
    outline = left + right[::-1]
    op = "" if opacity >= 1 else ' fill-opacity="%s"' % f(opacity)
    return '<path d="%s" fill="%s"%s%s/>' % (poly_path(outline), colour, op, extra)


def outline(points, width, colour=INK, seed=0, opacity=1.0, breaks=True):
    """Ink outline round a closed shape, drawn as two or three overlapping strokes the way a pen
    goes round a shape, so the line thickens and thins irregularly."""
    pts = catmull(points, 6, True)
    n = len(pts)
    rnd = random.Random(seed)
    parts = 3 if breaks and n > 12 else 1
    out = []
    if parts == 1:
        return stroke(pts, width, colour, opacity, seed=seed, smooth=False, closed=True)
    start = rnd.randrange(n)
    for k in range(parts):
        a = start + k * n // parts
        b = start + (k + 1) * n // parts + max(2, n // 10)
        seg = [pts[i % n] for i in range(a, b + 1)]
        out.append(stroke(seg, width * rnd.uniform(0.85, 1.15), colour, opacity, taper=(0.18, 0.18),
                          seed=seed + k, smooth=False))
    return "".join(out)


def blob(points, fill, opacity=1.0, extra=""):
    op = "" if opacity >= 1 else ' fill-opacity="%s"' % f(opacity)
    return '<path d="%s" fill="%s"%s%s/>' % (smooth_path(points), fill, op, extra)


def group(content, **attrs):
    a = "".join(' %s="%s"' % (k.replace("_", "-"), v) for k, v in attrs.items())
    return "<g%s>%s</g>" % (a, content)


BLURS = (0.4, 0.5, 0.8, 1, 1.2, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6, 10, 14)


def filters(x, y, w, h, seed=3, wobble=1.0, grain=0.16, pad=20):
    """The shared filters over the picture's area (in design pixels):
    wobble - displaces ink by a low-frequency noise so lines are never machine-straight;
    grain - darkens a fill with fine paper speckle inside its own alpha;
    soft1..soft6 - gaussian blurs for shadows and glows."""
    fx, fy, fw, fh = x - pad, y - pad, w + 2 * pad, h + 2 * pad
    region = 'filterUnits="userSpaceOnUse" x="%s" y="%s" width="%s" height="%s"' % (f(fx), f(fy), f(fw), f(fh))
    out = []
    out.append('<filter id="wobble" %s color-interpolation-filters="sRGB">'
               '<feTurbulence type="fractalNoise" baseFrequency="0.09" numOctaves="2" seed="%d" result="n"/>'
               '<feDisplacementMap in="SourceGraphic" in2="n" scale="%s" xChannelSelector="R" yChannelSelector="G"/>'
               '</filter>' % (region, seed, f(wobble)))
    out.append('<filter id="grain" %s color-interpolation-filters="sRGB">'
               '<feTurbulence type="fractalNoise" baseFrequency="0.75" numOctaves="2" seed="%d" result="t"/>'
               '<feColorMatrix in="t" type="matrix" values="0 0 0 0 0.17  0 0 0 0 0.11  0 0 0 0 0.06  '
               '0 0 0 -%s %s" result="speck"/>'
               '<feTurbulence type="fractalNoise" baseFrequency="0.045" numOctaves="3" seed="%d" result="m"/>'
               '<feColorMatrix in="m" type="matrix" values="0 0 0 0 0.2  0 0 0 0 0.13  0 0 0 0 0.07  '
               '0 0 0 0.5 -0.235" result="stain"/>'
               '<feMerge result="both"><feMergeNode in="speck"/><feMergeNode in="stain"/></feMerge>'
               '<feComposite in="both" in2="SourceAlpha" operator="in" result="inside"/>'
               '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="inside"/></feMerge>'
               '</filter>' % (region, seed + 11, f(grain * 3), f(grain), seed + 5))
    for k in BLURS:
        out.append('<filter id="soft%s" %s><feGaussianBlur stdDeviation="%s"/></filter>'
                   % (f(k).replace(".", "_"), region, f(k)))
    return "".join(out)


def document(rect, defs, body, scale_note=""):
    x, y, w, h = rect
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="%s %s %s %s"><defs>%s</defs>%s</svg>'
            % (w, h, f(x), f(y), f(w), f(h), defs, body))


def linear(id_, x1, y1, x2, y2, stops):
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a)) for o, c, a in stops)
    return ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s'
            '</linearGradient>' % (id_, f(x1), f(y1), f(x2), f(y2), s))


def radial(id_, cx, cy, r, stops, fx=None, fy=None, transform=""):
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(o), c, f(a)) for o, c, a in stops)
    foc = ' fx="%s" fy="%s"' % (f(fx), f(fy)) if fx is not None else ""
    tr = ' gradientTransform="%s"' % transform if transform else ""
    return ('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s"%s%s>%s'
            '</radialGradient>' % (id_, f(cx), f(cy), f(r), foc, tr, s))


def ellipse(cx, cy, rx, ry, fill, opacity=1.0, extra=""):
    op = "" if opacity >= 1 else ' fill-opacity="%s"' % f(opacity)
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s%s/>' % (f(cx), f(cy), f(rx), f(ry), fill, op, extra)


def polar(cx, cy, r, deg_from_up):
    a = math.radians(deg_from_up)
    return (cx + r * math.sin(a), cy - r * math.cos(a))
