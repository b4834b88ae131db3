"""Composes the Tessock scene from the exported pictures and art/art.json the way the editor paints
it: the same layer order (read from the editor's own list), rectangles, rotations, scalings, clips
and masks, with premultiplied bilinear resampling. Used by the contact-sheet tool."""
import json
import math
import os
import re

import numpy as np
from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LAYER_ORDER = os.path.join(ROOT, "editor", "compositor", "SceneLayerOrder.inc")


def layer_order(path=LAYER_ORDER):
    """The scene's layers bottom to top, as the editor paints them."""
    with open(path) as f:
        return re.findall(r"^SCENE_LAYER \((\w+)\)", f.read(), re.M)


class Affine:
    """2-D affine map x' = a x + b y + c, y' = d x + e y + f (JUCE's order of terms)."""

    def __init__(self, a=1.0, b=0.0, c=0.0, d=0.0, e=1.0, f=0.0):
        self.m = (a, b, c, d, e, f)

    def then(self, o):
        a, b, c, d, e, f = self.m
        A, B, C, D, E, F = o.m
        return Affine(A * a + B * d, A * b + B * e, A * c + B * f + C, D * a + E * d, D * b + E * e, D * c + E * f + F)

    def apply(self, x, y):
        a, b, c, d, e, f = self.m
        return a * x + b * y + c, d * x + e * y + f

    def inverse(self):
        a, b, c, d, e, f = self.m
        det = a * e - b * d
        ia, ib, id_, ie = e / det, -b / det, -d / det, a / det
        return Affine(ia, ib, -(ia * c + ib * f), id_, ie, -(id_ * c + ie * f))

    def det(self):
        a, b, c, d, e, f = self.m
        return a * e - b * d


def translation(x, y):
    return Affine(1, 0, x, 0, 1, y)


def scaling(sx, sy=None):
    return Affine(sx, 0, 0, 0, sx if sy is None else sy, 0)


def rotation(rad):
    c, s = math.cos(rad), math.sin(rad)
    return Affine(c, -s, 0, s, c, 0)


def rotation_about(rad, px, py):
    return translation(-px, -py).then(rotation(rad)).then(translation(px, py))


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


class Scene:
    def __init__(self, art=os.path.join(ROOT, "art"), scale=1):
        self.art = art
        self.scale = scale
        with open(os.path.join(art, "art.json")) as f:
            self.layout = json.load(f)["layout"]
        self.cache = {}
        self.out = None

    def rect(self, name):
        r = self.layout.get(name, [0, 0, 0, 0])
        return tuple(float(v) for v in r)

    def point(self, name):
        r = self.rect(name)
        return r[0], r[1]

    def picture(self, name, k):
        key = (name, k)
        if key not in self.cache:
            path = os.path.join(self.art, "%s@%dx.png" % (name, k))
            img = np.asarray(Image.open(path).convert("RGBA")).astype(np.float32) / 255.0
            img[..., :3] *= img[..., 3:4]  # premultiply, as the editor's images are
            self.cache[key] = img
        return self.cache[key]

    def begin(self):
        s = self.scale
        self.out = np.zeros((420 * s, 560 * s, 4), np.float32)
        self.out[..., 3] = 1.0
        self.out[..., :3] = np.array([0x1f, 0x1d, 0x1b]) / 255.0

    def resample(self, img, inv, shape):
        """Bilinear sample of premultiplied img at the source points inv maps output pixel centres to."""
        h, w = shape
        ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
        xs += 0.5
        ys += 0.5
        a, b, c, d, e, f = inv.m
        u = a * xs + b * ys + c - 0.5
        v = d * xs + e * ys + f - 0.5
        ih, iw = img.shape[:2]
        x0 = np.floor(u).astype(np.int64)
        y0 = np.floor(v).astype(np.int64)
        fx = (u - x0)[..., None]
        fy = (v - y0)[..., None]
        pad = np.zeros((ih + 2, iw + 2, 4), np.float32)
        pad[1:-1, 1:-1] = img

        def tap(yy, xx):
            return pad[np.clip(yy + 1, 0, ih + 1), np.clip(xx + 1, 0, iw + 1)]
        top = tap(y0, x0) * (1 - fx) + tap(y0, x0 + 1) * fx
        bot = tap(y0 + 1, x0) * (1 - fx) + tap(y0 + 1, x0 + 1) * fx
        return top * (1 - fy) + bot * fy

    def layer(self, name, rect, t=None, opacity=1.0, clip=None):
        """drawLayer: the picture stretched into the design rect, then t, then the design scale."""
        x, y, w, h = rect
        if w <= 0 or h <= 0 or opacity <= 0:
            return
        t = t or Affine()
        det = abs(t.det())
        want = self.scale * math.sqrt(det)
        k = 1 if want <= 1 else (2 if want <= 2 else 3)
        img = self.picture(name, k)
        ih, iw = img.shape[:2]
        to_design = scaling(w / iw, h / ih).then(translation(x, y)).then(t).then(scaling(self.scale))
        # Only the bounding box of the transformed picture is resampled.
        corners = [to_design.apply(cx, cy) for cx, cy in ((0, 0), (iw, 0), (0, ih), (iw, ih))]
        x0 = max(int(math.floor(min(p[0] for p in corners))) - 1, 0)
        y0 = max(int(math.floor(min(p[1] for p in corners))) - 1, 0)
        x1 = min(int(math.ceil(max(p[0] for p in corners))) + 1, self.out.shape[1])
        y1 = min(int(math.ceil(max(p[1] for p in corners))) + 1, self.out.shape[0])
        if x1 <= x0 or y1 <= y0:
            return
        inv = translation(x0, y0).then(to_design.inverse())
        src = self.resample(img, inv, (y1 - y0, x1 - x0)) * min(opacity, 1.0)
        if clip is not None:
            src *= clip[y0:y1, x0:x1, None]
        dst = self.out[y0:y1, x0:x1]
        dst[...] = src + dst * (1 - src[..., 3:4])

    def ellipse_clip(self, rect):
        s = self.scale
        x, y, w, h = rect
        ys, xs = np.mgrid[0:420 * s, 0:560 * s].astype(np.float32) + 0.5
        cx, cy, rx, ry = (x + w / 2) * s, (y + h / 2) * s, w / 2 * s, h / 2 * s
        d = ((xs - cx) / rx) ** 2 + ((ys - cy) / ry) ** 2
        return np.clip((1 - np.sqrt(d)) * rx + 0.5, 0, 1)

    def rect_clip(self, rect):
        s = self.scale
        x, y, w, h = rect
        m = np.zeros((420 * s, 560 * s), np.float32)
        x0, y0 = int(math.floor(x * s)), int(math.floor(y * s))
        x1, y1 = int(math.ceil((x + w) * s)), int(math.ceil((y + h) * s))
        m[max(y0, 0):max(y1, 0), max(x0, 0):max(x1, 0)] = 1
        return m

    def mask_clip(self, cells):
        """A single-channel mask of cells stretched over the "box" rectangle (bilinear)."""
        img = np.zeros(cells.shape + (4,), np.float32)
        img[..., 3] = cells / 255.0
        bx, by, bw, bh = self.rect("box")
        hgt, wid = cells.shape
        to = scaling(bw / wid, bh / hgt).then(translation(bx, by)).then(scaling(self.scale))
        full = self.resample(img, to.inverse(), (420 * self.scale, 560 * self.scale))
        return full[..., 3]

    # --- masks of the puff, as the editor builds them ---------------------------------------
    def cheek_field(self):
        bx, by, bw, bh = self.rect("box")
        W, H = max(8, round(bw / 2)), max(8, round(bh / 2))
        xs = bx + (np.arange(W) + 0.5) * bw / W
        ys = by + (np.arange(H) + 0.5) * bh / H
        px, py = np.meshgrid(xs, ys)
        d = np.ones((H, W))
        for name in ("puffCheekL", "puffCheekR"):
            x, y, w, h = self.rect(name)
            if w > 0 and h > 0:
                cx, cy = x + w / 2, y + h / 2
                d = np.minimum(d, np.sqrt(((px - cx) / (w / 2)) ** 2 + ((py - cy) / (h / 2)) ** 2))
        i = 0
        while True:
            x, y, w, h = self.rect("puffKeep%d" % i)
            if w <= 0 or h <= 0:
                break
            g = np.maximum.reduce([py - (y + h), y - py, px - (x + w), x - px]) / 6
            gs = np.clip(g, 0, 1)
            d = np.maximum(d, 1 - gs * gs * (3 - 2 * gs))
            i += 1
        return np.round(np.clip(d, 0, 1) * 255)

    def puff_mask(self, amount):
        field = self.cheek_field()
        lo = 0.5 * amount
        width = 0.3
        t = np.clip((field / 255 - lo) / width, 0, 1)
        return np.round(np.clip(1 - t * t * (3 - 2 * t), 0, 1) * 255)

    # --- the scene paint ----------------------------------------------------------------------
    def tip_offset(self, level):
        tx, ty = self.point("tip%d" % (20 * level))
        dx, dy = self.point("tipDrawn")
        return tx - dx, ty - dy

    def plume_transform(self, i, t, level):
        phase = (i * 0.5 + t / 6) % 1.0
        s = 0.55 * (1 + 0.3 * phase)
        ang = math.radians(4 * math.sin(2 * math.pi * t / 9) - 40)
        d = 26 * phase
        rx, ry = self.point("plumeRoot")
        tx, ty = self.point("tipDrawn")
        ox, oy = self.tip_offset(level)
        return (translation(-rx, -ry).then(scaling(s)).then(rotation(ang))
                .then(translation(tx + ox + math.cos(ang) * d, ty + oy + math.sin(ang) * d))), phase

    def screw_transform(self, i, p):
        sx, sy, sw, sh = self.rect("screw%d" % i)
        fx, fy, fw, _ = self.rect("screwFloor%d" % i)
        qx, qy = sx + sw / 2, sy + sh / 2
        f = min(max(p, 0), 1)
        m = min(f / 0.8, 1)
        bounce = 3 * math.sin((f - 0.8) * math.pi / 0.2) if f >= 0.8 else 0
        X = qx + (fx - qx) * m
        Y = qy + (fy - qy) * m * m - bounce
        ang = 90 * math.sin(math.pi * m) * (1 if i == 0 else -1) + m * fw
        s = 1 + 0.15 * m
        return translation(-qx, -qy).then(scaling(s)).then(rotation(math.radians(ang))).then(translation(X, Y))

    def paint(self, level=2, squeeze=None, needle=0.0, eyes_closed=False, generic_lids=False, puff=0.0,
              lamp_lit=0.0, lamp_scale=1.0, ash_fall=1.0, ash_heap=0.0, ash_level=None, screw_fall=None,
              moth=(0.0, 0.0, 0.0), plume=0.0, plume_clock=0.0, haze=0.0, haze_clock=0.0):
        self.begin()
        self.layer("panel", (0, 0, 560, 420))
        state = dict(level=level, squeeze=20 * level if squeeze is None else squeeze, needle=needle,
                     eyes_closed=eyes_closed, generic_lids=generic_lids, puff=puff, lamp_lit=lamp_lit,
                     lamp_scale=lamp_scale, ash_fall=ash_fall, ash_heap=ash_heap,
                     ash_level=level if ash_level is None else ash_level,
                     screw_fall=(1.0 if level == 5 else 0.0) if screw_fall is None else screw_fall,
                     moth=moth, plume=plume, plume_clock=plume_clock, haze=haze, haze_clock=haze_clock)
        for name in layer_order():
            draw = getattr(self, "draw_" + name, None)
            if draw is None:
                raise KeyError("scene.py has no drawing for the editor's layer " + name)
            draw(**state)
        return self.out

    # --- the layers, one method each, named as in the editor's list ------------------------------
    def draw_needle(self, needle, **_):
        px, py = self.point("needlePivot")
        self.layer("needle", self.rect("needle"), rotation_about(math.radians(needle), px, py),
                   clip=self.ellipse_clip(self.rect("meterFace")))

    def draw_meterCover(self, **_):
        self.layer("meterCover", self.rect("meterCover"))

    def draw_box(self, level, **_):
        self.layer("box%d" % (20 * level), self.rect("box"))

    def draw_puff(self, puff, **_):
        if puff > 0:
            self.layer("puff", self.rect("box"), clip=self.mask_clip(self.puff_mask(puff)))

    def draw_lids(self, level, eyes_closed, generic_lids, **_):
        n = 20 * level
        if eyes_closed:
            for side in "LR":
                name = "lid%s%d" % (side, n)
                if not generic_lids and os.path.exists(os.path.join(self.art, name + "@1x.png")) and n:
                    self.layer(name, self.rect(name))
                else:
                    self.layer("lid" + side, self.rect("eye%s%d" % (side, n)))

    def draw_knobBody(self, **_):
        self.layer("knobBody", self.rect("knobBody"))

    def draw_knob(self, squeeze, **_):
        kx, ky = self.point("knobPivot")
        angle = (2 * squeeze / 100 - 1) * 135
        self.layer("knob", self.rect("knob"), rotation_about(math.radians(angle - self.rect("knobAngle")[0]), kx, ky))

    def draw_label(self, **_):
        self.layer("label", self.rect("label"))

    def draw_lamp(self, **_):
        self.layer("lamp", self.rect("lamp"))

    def draw_lampLight(self, lamp_lit, lamp_scale, **_):
        if lamp_lit > 0:
            self.layer("lampLit", self.rect("lampLit"), opacity=lamp_lit)
            cx, cy = self.point("lampCentre")
            self.layer("lampRays", self.rect("lampRays"),
                       translation(-cx, -cy).then(scaling(lamp_scale)).then(translation(cx, cy)), opacity=lamp_lit)

    def draw_ashFall(self, ash_fall, ash_level, **_):
        if ash_fall < 1:
            ox, oy = self.tip_offset(ash_level)
            A = self.rect("ashFall")
            ux0 = min(A[0], A[0] + ox)
            ux1, uy1 = max(A[0] + A[2], A[0] + A[2] + ox), max(A[1] + A[3], A[1] + A[3] + oy)
            top = self.point("tip%d" % (20 * ash_level))[1] + 1
            bottom = uy1 + 2
            clip = (ux0 - 4, min(bottom, top), max(ux1 - ux0 + 8, 0), max(bottom - top, 0))
            op = ash_fall / 0.1 if ash_fall < 0.1 else 1 - smoothstep((ash_fall - 0.55) / 0.45)
            l = min(max(ash_fall / 0.6, 0), 1)
            self.layer("ashFall", A, translation(ox, oy - 26 * (1 - l) ** 2), opacity=op, clip=self.rect_clip(clip))

    def draw_ashHeap(self, ash_heap, **_):
        self.layer("ashHeap", self.rect("ashHeap"), opacity=ash_heap)

    def draw_screws(self, screw_fall, **_):
        sf = screw_fall
        if sf > 0:
            k = 0.35 * smoothstep((sf - 0.7) / 0.3)
            for i in range(int(round(self.rect("screwCount")[0]))):
                if k > 0:
                    self.shadow(self.rect("screwFloor%d" % i), k)
                self.layer("screw%d" % i, self.rect("screw%d" % i), self.screw_transform(i, sf))

    def draw_moth(self, moth, **_):
        wing, leg, shift = moth
        P = translation(shift, 0)
        lx, ly = self.point("mothLegRoot")
        wx, wy = self.point("mothWingRoot")
        self.layer("mothLegs", self.rect("mothLegs"), rotation_about(math.radians(leg), lx, ly).then(P))
        self.layer("mothBody", self.rect("mothBody"), P)
        self.layer("mothWings", self.rect("mothWings"), rotation_about(math.radians(wing), wx, wy).then(P))

    def draw_plumes(self, plume, plume_clock, level, **_):
        if plume > 0:
            for i in (0, 1):
                t, phase = self.plume_transform(i, plume_clock, level)
                self.layer("plume", self.rect("plume"), t, opacity=math.sin(math.pi * phase) * plume)

    def draw_haze(self, haze, haze_clock, **_):
        if haze > 0:
            hx = 7 * math.sin(2 * math.pi * haze_clock / 13)
            hy = 2.45 * math.sin(2 * math.pi * haze_clock / 10.01 + 1.3)
            alpha = 1 - (1 - math.cos(2 * math.pi * haze_clock / 7)) * 0.125
            self.layer("haze", self.rect("haze"), translation(hx, hy), opacity=alpha * haze)

    def shadow(self, floor, k):
        s = self.scale
        cx, cy = floor[0] * s, (floor[1] + 3) * s
        ys, xs = np.mgrid[0:420 * s, 0:560 * s].astype(np.float32) + 0.5
        r = np.sqrt(((xs - cx) / (11 * s)) ** 2 + ((ys - cy) / (11 * s * 0.35)) ** 2)
        a = np.clip(1 - r, 0, 1) * k
        self.out[..., :3] *= (1 - a)[..., None]

    def image(self):
        rgb = self.out[..., :3] / np.maximum(self.out[..., 3:4], 1e-6)
        return Image.fromarray(np.clip(rgb * 255 + 0.5, 0, 255).astype(np.uint8), "RGB")
