#!/usr/bin/env python3
"""Checks that every product picture exists at @1x, @2x and @3x with the exact pixel sizes, and that
art/art.json holds the scene layout with the expected values."""
import json
import math
import os
import struct
import sys

ART = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "art")

SIZES = {
    "ashFall": (82, 164), "ashHeap": (65, 47), "box0": (384, 181), "box20": (384, 181),
    "box40": (384, 181), "box60": (384, 181), "box80": (384, 181), "box100": (384, 181),
    "haze": (560, 420), "knob": (50, 49), "knobBody": (64, 65), "label": (73, 24), "lamp": (21, 22),
    "lampLit": (19, 18), "lampRays": (37, 28), "lidL100": (55, 69), "lidL20": (44, 31),
    "lidL40": (48, 27), "lidL60": (51, 64), "lidL80": (68, 79), "lidL": (44, 26), "lidR100": (58, 68),
    "lidR20": (47, 29), "lidR40": (42, 28), "lidR60": (51, 64), "lidR80": (66, 75), "lidR": (38, 26),
    "meterCover": (36, 14), "mothBody": (17, 14), "mothLegs": (23, 11), "mothWings": (29, 28),
    "needle": (31, 18), "panel": (560, 420), "plume": (244, 217), "puff": (384, 181),
    "screw0": (23, 13), "screw1": (18, 17),
    "puff0": (384, 181), "puff20": (384, 181), "puff40": (384, 181), "puff60": (384, 181),
    "puff80": (384, 181), "puff100": (384, 181),
}

LAYOUT = {
    "content": [0, 0, 560, 420], "logo": [510, 370, 44, 44],
    "meterFace": [263.66, 54.82, 44.862, 44.862], "needle": [265, 75, 31, 18],
    "needlePivot": [292.956, 91.851, 0, 0], "needleAngle": [-61.23, 0, 0, 0],
    "meterCover": [268, 88, 36, 14], "box": [35, 104, 384, 181],
    "cigarettes": [300.884, 200.331, 56.851, 62.652],
    "puffCheekL": [183.702, 168.232, 88.95, 73.481], "puffCheekR": [328.729, 156.63, 77.348, 81.215],
    "puffCheekL0": [183.702, 168.232, 88.95, 73.481],
    "puffCheekL20": [183.702, 168.232, 88.95, 73.481],
    "puffCheekL40": [183.702, 168.232, 88.95, 73.481],
    "puffCheekL60": [180, 181, 84, 68],
    "puffCheekL80": [180, 181, 84, 68],
    "puffCheekL100": [180, 181, 84, 68],
    "puffCheekR0": [310, 173, 56, 50],
    "puffCheekR20": [313, 174, 58, 50],
    "puffCheekR40": [310, 172, 56, 50],
    "puffCheekR60": [327, 180, 58, 50],
    "puffCheekR80": [336, 180, 58, 50],
    "puffCheekR100": [337, 185, 58, 50],
    "puffKeep0": [204.972, 143.094, 146.961, 35.58], "puffKeep1": [276.519, 170.166, 36.74, 30.939],
    "puffKeep2": [272.652, 206.906, 50.276, 27.072], "puffKeep3": [301.657, 210.773, 48.343, 27.072],
    "eyeL0": [221.305, 159.053, 31.534, 17.584], "eyeL20": [216.356, 155.805, 36.79, 27.175],
    "eyeL40": [224.309, 149.669, 40.994, 23.978], "eyeL60": [219.47, 127.418, 48.352, 60.744],
    "eyeL80": [214.155, 110.866, 65.171, 79.926], "eyeL100": [218.141, 128.862, 52.557, 67.138],
    "eyeR0": [305.724, 161.657, 22.032, 13.923], "eyeR20": [298.235, 152.762, 38.557, 24.751],
    "eyeR40": [295.856, 150.442, 36.354, 24.751], "eyeR60": [294.438, 126.851, 48.471, 61.878],
    "eyeR80": [292.141, 110.608, 63.894, 77.348], "eyeR100": [300.415, 129.945, 55.081, 64.972],
    "lidL20": [213, 154, 44, 31], "lidL40": [221, 148, 48, 27], "lidL60": [218, 126, 51, 64],
    "lidL80": [213, 113, 68, 79], "lidL100": [217, 128, 55, 69],
    "lidR20": [294, 151, 47, 29], "lidR40": [293, 149, 42, 28], "lidR60": [293, 126, 51, 64],
    "lidR80": [291, 115, 66, 75], "lidR100": [299, 129, 58, 68],
    "knobBody": [75, 170, 64, 65], "knob": [83, 177, 50, 49], "knobPivot": [107.901, 201.492, 0, 0],
    "knobAngle": [15.02, 0, 0, 0], "knobHit": [85.276, 178.867, 45.249, 45.249],
    "label": [71, 151, 73, 24], "lamp": [97, 134, 21, 22], "lampLit": [98, 136, 19, 18],
    "lampRays": [88, 129, 37, 28], "lampCentre": [107.127, 144.641, 0, 0],
    "tip0": [330.431, 243.066, 0, 0], "tip20": [335.901, 223.215, 0, 0],
    "tip40": [335.339, 224.734, 0, 0], "tip60": [336.489, 235.703, 0, 0],
    "tip80": [346.904, 225.984, 0, 0], "tip100": [328.234, 238.611, 0, 0],
    "tipDrawn": [337.431, 226.166, 0, 0],
    "plume": [314, 36, 244, 217], "plumeRoot": [342, 214, 0, 0], "haze": [0, 0, 560, 420],
    "ashFall": [323, 233, 82, 164], "ashHeap": [368, 366, 65, 47],
    "screwCount": [2, 0, 0, 0], "screw0": [392, 136, 23, 13], "screw1": [398, 245, 18, 17],
    "screwFloor0": [410.718, 402.983, -14.0, 0], "screwFloor1": [447.845, 411.492, -30.0, 0],
    "moth": [294.309, 377.845, 52.21, 34.033], "mothWings": [315, 381, 29, 28],
    "mothBody": [302, 385, 17, 14], "mothLegs": [297, 394, 23, 11],
    "mothWingRoot": [316.354, 391.381, 0, 0], "mothLegRoot": [310.552, 395.249, 0, 0],
}


def png_info(path):
    """Width, height, bit depth and colour type from a PNG's header chunk."""
    with open(path, "rb") as f:
        head = f.read(29)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    w, h, depth, colour = struct.unpack(">IIBB", head[16:26])
    return w, h, depth, colour


def main():
    faults = []
    for name, (w, h) in sorted(SIZES.items()):
        for scale in (1, 2, 3):
            path = os.path.join(ART, "%s@%dx.png" % (name, scale))
            if not os.path.isfile(path):
                faults.append("missing " + path)
                continue
            try:
                pw, ph, depth, colour = png_info(path)
            except ValueError as e:
                faults.append("%s: %s" % (path, e))
                continue
            if (pw, ph) != (w * scale, h * scale):
                faults.append("%s is %dx%d, expected %dx%d" % (path, pw, ph, w * scale, h * scale))
            if name != "panel" and colour not in (4, 6) and colour != 3:
                faults.append("%s has no alpha channel (colour type %d)" % (path, colour))
    pngs = {f for f in os.listdir(ART) if f.endswith(".png")}
    expected = {"%s@%dx.png" % (n, s) for n in SIZES for s in (1, 2, 3)}
    for extra in sorted(pngs - expected):
        faults.append("unexpected picture " + extra)

    with open(os.path.join(ART, "art.json")) as f:
        doc = json.load(f)
    if doc.get("design") != {"width": 560, "height": 420}:
        faults.append("design size is %r" % (doc.get("design"),))
    layout = doc.get("layout", {})
    for key, want in LAYOUT.items():
        got = layout.get(key)
        if not isinstance(got, list) or len(got) != 4:
            faults.append("layout %s is %r" % (key, got))
        elif any(not math.isclose(a, b, abs_tol=1e-9) for a, b in zip(got, want)):
            faults.append("layout %s is %r, expected %r" % (key, got, want))
    for key in sorted(set(layout) - set(LAYOUT)):
        faults.append("unexpected layout entry " + key)

    for fault in faults:
        print("FAIL:", fault)
    print("%d pictures x 3 scales, %d layout entries checked, %d faults" % (len(SIZES), len(LAYOUT), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
