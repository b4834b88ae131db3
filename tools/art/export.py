#!/usr/bin/env python3
"""Exports every Tessock picture at scales 1, 2 and 3 into art/ from the generated SVG sources.

Usage: python3 tools/art/export.py [name ...]   (no names: every picture)
Writes only art/<name>@<n>x.png; the SVGs are rendered from a temporary folder.
"""
import multiprocessing
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "art", "src"))
import tessock_art  # noqa: E402


def bleed_edges(rgba):
    """Gives fully transparent pixels the colour of their nearest visible neighbours, so that
    bilinear filtering of an unpremultiplied copy never pulls black or white into the edges."""
    a = rgba[..., 3]
    rgb = rgba[..., :3].astype(np.float32)
    # Nearly clear pixels carry rounding noise as colour; they take their neighbours' colour too.
    known = a >= 8
    if known.all() or not known.any():
        return rgba
    weight = known.astype(np.float32)
    acc = rgb * weight[..., None]
    filled = known.copy()
    for _ in range(16):
        if filled.all():
            break
        # Average of the 8 neighbours that already carry colour.
        acc = acc * filled[..., None]
        pad_acc = np.pad(acc, ((1, 1), (1, 1), (0, 0)))
        pad_w = np.pad(filled.astype(np.float32), 1)
        s = np.zeros_like(acc)
        n = np.zeros(weight.shape, np.float32)
        h, w = weight.shape
        for dy in (0, 1, 2):
            for dx in (0, 1, 2):
                if dy == 1 and dx == 1:
                    continue
                s += pad_acc[dy:dy + h, dx:dx + w]
                n += pad_w[dy:dy + h, dx:dx + w]
        grow = (~filled) & (n > 0)
        acc[grow] = s[grow] / n[grow][:, None]
        filled = filled | grow
    if not filled.all():
        acc[~filled] = rgb[known].mean(axis=0)
    out = rgba.copy()
    out[..., :3] = np.where(known[..., None], rgba[..., :3], np.clip(acc + 0.5, 0, 255).astype(np.uint8))
    return out


def export(name, tmp):
    x, y, w, h = tessock_art.SIZES[name]
    svg_path = os.path.join(tmp, name + ".svg")
    with open(svg_path, "w") as f:
        f.write(tessock_art.svg(name))
    for scale in (1, 2, 3):
        raw = os.path.join(tmp, "%s@%dx.raw.png" % (name, scale))
        subprocess.run(["rsvg-convert", "-z", str(scale), "-f", "png", "-o", raw, svg_path], check=True)
        img = Image.open(raw).convert("RGBA")
        if img.size != (w * scale, h * scale):
            raise SystemExit("%s@%dx: rendered %s, wanted %dx%d" % (name, scale, img.size, w * scale, h * scale))
        px = np.array(img)
        if name == "panel":
            px[..., 3] = 255
        else:
            px = bleed_edges(px)
        out = os.path.join(ROOT, "art", "%s@%dx.png" % (name, scale))
        Image.fromarray(px, "RGBA").save(out, optimize=True)
        subprocess.run(["optipng", "-quiet", "-o1", out], check=True)


def main(argv):
    names = argv or list(tessock_art.SIZES)
    unknown = [n for n in names if n not in tessock_art.SIZES]
    if unknown:
        raise SystemExit("unknown pictures: " + " ".join(unknown))
    jobs = int(os.environ.get("ART_JOBS", min(8, os.cpu_count() or 1)))
    with tempfile.TemporaryDirectory() as tmp:
        with multiprocessing.Pool(jobs) as pool:
            for name in pool.imap_unordered(_export_one, [(n, tmp) for n in names]):
                print("exported", name)


def _export_one(job):
    export(*job)
    return job[0]


if __name__ == "__main__":
    main(sys.argv[1:])
