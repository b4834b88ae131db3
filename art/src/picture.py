"""What every Tessock picture's source shares: the layout document, each picture's canvas (its
layout rectangle, in design pixels) and the SVG document and filter groups they are written in."""
import json
import math
import os

import ink
from ink import f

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


def lerp(a, b, t):
    return a + (b - a) * t


def toward(p, q, d):
    """The point d design pixels from p towards q."""
    k = d / (math.hypot(q[0] - p[0], q[1] - p[1]) or 1.0)
    return (p[0] + (q[0] - p[0]) * k, p[1] + (q[1] - p[1]) * k)


def inset_group(content, cx, cy, k):
    """Content shrunk by k about (cx, cy), to keep a tightly framed picture off its canvas edge."""
    return '<g transform="translate(%s %s) scale(%s) translate(%s %s)">%s</g>' % (f(cx), f(cy), f(k), f(-cx), f(-cy), content)
