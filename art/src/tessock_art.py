"""Placeholder pictures (flat shapes) for the Tessock scene, drawn in design coordinates."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUT = json.load(open(os.path.join(HERE, "..", "art.json")))["layout"]

SIZES = {}
for n in ["ashFall", "ashHeap", "box0", "box20", "box40", "box60", "box80", "box100", "haze", "knob",
          "knobBody", "label", "lamp", "lampLit", "lampRays", "lidL20", "lidL40", "lidL60", "lidL80",
          "lidL100", "lidR20", "lidR40", "lidR60", "lidR80", "lidR100", "meterCover", "mothBody",
          "mothLegs", "mothWings", "needle", "plume", "puff", "screw0", "screw1"]:
    r = LAYOUT["box" if n.startswith("box") or n == "puff" else n]
    SIZES[n] = tuple(int(v) for v in r)
SIZES["panel"] = (0, 0, 560, 420)
SIZES["lidL"] = (0, 0, 44, 26)
SIZES["lidR"] = (0, 0, 38, 26)


def svg(name):
    x, y, w, h = SIZES[name]
    body = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#bfa06a" fill-opacity="0.8"/>' % (
        x + 1, y + 1, w - 2, h - 2, min(w, h) / 4)
    if name == "panel":
        body = '<rect width="560" height="420" fill="#2a2724"/><rect y="260" width="560" height="160" fill="#4f4130"/>'
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%g %g %g %g">%s</svg>'
            % (w, h, x, y, w, h, body))
