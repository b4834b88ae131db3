"""The contact-sheet tool composes the editor's layers, in the editor's order: every layer of
editor/compositor/SceneLayerOrder.inc has a drawing in tools/art/scene.py, no other layer does, and a
frame with every layer shown composes."""
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
import scene  # noqa: E402


def main():
    order = scene.layer_order()
    failures = []
    if len(order) != len(set(order)) or len(order) < 10:
        failures.append("the layer list is short or repeats a layer: %s" % order)
    drawn = sorted(n[len("draw_"):] for n in dir(scene.Scene) if n.startswith("draw_"))
    if sorted(order) != drawn:
        failures.append("editor layers %s, scene.py draws %s" % (sorted(order), drawn))
    s = scene.Scene(art=sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "art"), scale=1)
    s.paint(level=3, needle=40, eyes_closed=True, puff=0.3, lamp_lit=0.6, ash_fall=0.3, ash_heap=0.5,
            screw_fall=0.5, moth=(5, 3, 1), plume=0.6, plume_clock=2.0, haze=0.5, haze_clock=1.0)
    for f in failures:
        print("FAIL:", f)
    print("%d layers, %s" % (len(order), "ok" if not failures else "failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
