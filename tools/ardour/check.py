#!/usr/bin/env python3
"""Judges one sample rate's run of tools/ardour/test.sh from the facts session.lua wrote.

Each check prints "ok" or "FAIL" with its name, the format and the figures it rests on; the exit
status is 1 when any failed. Levels are RMS over both channels in dBFS, loudness integrated (LUFS,
libebur128)."""
import argparse
import ctypes
import ctypes.util
import math
import struct
import sys

import numpy as np

HISS_DB = -80.0          # what squeeze 0 may differ by: the hiss (-84 dB RMS) and a little room
RAN_DB = -100.0          # below this the plug-in's hiss is missing: it did not run
CHANGED_DB = -40.0       # full squeeze changes the drums by more than this
LOUDNESS_LU = 1.0        # the make-up keeps integrated loudness within this
SETTLE_SECONDS = 0.5     # after a change of squeeze it glides and the make-up settles
BLOCK_SECONDS = 0.2      # longer than the blocks Ardour bounces in
RELEARN_SECONDS = 12.0   # after reopening the loudness analysis has learned again by then
RELEARN_DB = 1.0         # how far the make-up may be off while it learns again
LEARNED_DB = 0.05        # and after that
SAME_HISS_DB = -110.0    # bounces this close have the same hiss (two seeds differ by about -81)


def read_wav(path):
    """A mono or multi-channel WAV (integer PCM or float) as float64 frames x channels, and its rate."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            kind, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if kind == 0xFFFE:
                kind = struct.unpack("<H", body[24:26])[0]
            fmt = (kind, channels, rate, bits)
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path} has no fmt or data chunk")
    kind, channels, rate, bits = fmt
    if kind == 3 and bits == 32:
        values = np.frombuffer(samples, dtype="<f4").astype(np.float64)
    elif kind == 1 and bits == 16:
        values = np.frombuffer(samples, dtype="<i2") / 32768.0
    elif kind == 1 and bits == 24:
        raw = np.frombuffer(samples, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        values = ((raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)) << 8 >> 8) / 8388608.0
    elif kind == 1 and bits == 32:
        values = np.frombuffer(samples, dtype="<i4") / 2147483648.0
    else:
        raise ValueError(f"{path}: unsupported sample format {kind}/{bits}")
    return values[: len(values) // channels * channels].reshape(-1, channels), rate


def read_stereo(*paths):
    """The bounce's channels, one file each, as frames x channels."""
    channels = [read_wav(path) for path in paths]
    if len({rate for _, rate in channels}) != 1 or len({len(c) for c, _ in channels}) != 1:
        raise ValueError(f"{' and '.join(paths)} differ in rate or length")
    return np.column_stack([c[:, 0] for c, _ in channels]), channels[0][1]


def rms_db(x):
    power = float(np.mean(np.square(x))) if x.size else 0.0
    return 10 * math.log10(power) if power > 0 else -math.inf


class Loudness:
    def __init__(self):
        name = ctypes.util.find_library("ebur128") or "libebur128.so.1"
        self.lib = ctypes.CDLL(name)
        self.lib.ebur128_init.restype = ctypes.c_void_p
        self.lib.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.ebur128_add_frames_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float),
                                                      ctypes.c_size_t]
        self.lib.ebur128_loudness_global.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
        self.lib.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]

    def integrated(self, x, rate):
        mode_i = (1 << 2) | (1 << 0)
        state = ctypes.c_void_p(self.lib.ebur128_init(x.shape[1], rate, mode_i))
        frames = np.ascontiguousarray(x, dtype=np.float32)
        self.lib.ebur128_add_frames_float(state, frames.ctypes.data_as(ctypes.POINTER(ctypes.c_float)),
                                          len(frames))
        out = ctypes.c_double()
        self.lib.ebur128_loudness_global(state, ctypes.byref(out))
        self.lib.ebur128_destroy(ctypes.byref(state))
        return out.value


class Report:
    def __init__(self, rate):
        self.rate, self.passed, self.failed = rate, 0, 0

    def check(self, name, fmt, ok, figures):
        print(f"{'ok' if ok else 'FAIL'}: {name} ({fmt}, {self.rate} Hz): {figures}")
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def load(report, check, fmt, paths):
    """A bounce's audio at the session's rate, or None with a failed check saying why not."""
    try:
        audio, rate = read_stereo(*paths)
    except (OSError, ValueError) as error:
        report.check(check, fmt, False, f"cannot read the bounce: {error}")
        return None
    if rate != report.rate:
        report.check(check, fmt, False, f"the bounce is at {rate} Hz")
        return None
    return audio


def read_facts(path):
    facts = {"plugin": {}, "value": {}, "bounce": {}, "mono": {}, "error": []}
    with open(path) as f:
        for line in f:
            kind, *fields = line.rstrip("\n").split("\t")
            if kind == "plugin":
                facts["plugin"][fields[0]] = fields[1:]
            elif kind == "value":
                facts["value"][(fields[0], fields[1])] = float(fields[2])
            elif kind == "bounce":
                facts["bounce"][(fields[0], fields[1])] = tuple(fields[2:])
            elif kind == "mono":
                facts["mono"][fields[0]] = fields[1:]
            elif kind == "error":
                facts["error"].append(fields[0])
    return facts


def check_found(report, fmt, found):
    category = {"LV2": "Compressor", "VST3": "Dynamics"}[fmt]
    report.check("found with name, maker and category", fmt,
                 found is not None and found[0] == "Tessock" and found[1] == "Wendlecraft" and category in found[2],
                 "not listed by Ardour" if found is None else " / ".join(found[:3]))


def check_mono(report, loudness, fmt, rate, left, setup, paths):
    """A mono track with flexible I/O: the plug-in gets the mono signal on both inputs and plays it."""
    name = "mono track with flexible I/O"
    if left is None or setup is None or None in paths:
        report.check(name, fmt, False, "missing: the mono input, the setup or a bounce")
        return
    strict, inputs, outputs = setup
    zero, forty = (load(report, name, fmt, p) for p in paths)
    if zero is None or forty is None:
        return
    if zero.shape[0] != left.shape[0] or forty.shape[0] != left.shape[0]:
        report.check(name, fmt, False, "bounces of another length than the input")
        return
    diff0 = max(rms_db(zero[:, c] - left[:, 0]) for c in range(zero.shape[1]))
    diff40 = rms_db(forty[:, 0] - left[:, 0])
    both = lambda x: np.column_stack([x, x])
    lu = loudness.integrated(both(forty[:, 0]), rate) - loudness.integrated(both(left[:, 0]), rate)
    report.check(name, fmt, strict == "false" and RAN_DB < diff0 <= HISS_DB and diff40 > HISS_DB
                 and abs(lu) <= LOUDNESS_LU,
                 f"strict I/O {strict}, {inputs} in, {outputs} out; squeeze 0 {diff0:.1f} dBFS from the input, "
                 f"squeeze 40 {diff40:.1f} dBFS, loudness {lu:+.2f} LU")


def check_squeezes(report, loudness, fmt, rate, reference, out):
    diff0 = rms_db(out["squeeze0"] - reference)
    report.check("squeeze 0 leaves the drums within the hiss", fmt, RAN_DB < diff0 <= HISS_DB,
                 f"difference {diff0:.1f} dBFS")
    base = loudness.integrated(reference, rate)
    for squeeze in (40, 70, 100):
        o = out[f"squeeze{squeeze}"]
        diff = rms_db(o - reference)
        lu = loudness.integrated(o, rate) - base
        report.check(f"squeeze {squeeze} changes the drums and keeps their loudness", fmt,
                     diff > (CHANGED_DB if squeeze == 100 else HISS_DB) and abs(lu) <= LOUDNESS_LU,
                     f"difference {diff:.1f} dBFS, loudness {lu:+.2f} LU ({base:.1f} LUFS in)")


def check_step(report, fmt, rate, reference, stepped, step_seconds):
    step = int(round(step_seconds * rate))
    # The bounce before left the plug-in at 100. The VST3 wrapper takes a block's last value at the
    # block's start, and Ardour bounces in blocks of up to 8192 samples.
    start, end = int(SETTLE_SECONDS * rate), step - int(BLOCK_SECONDS * rate)
    settled = step + int(SETTLE_SECONDS * rate)
    before = rms_db(stepped[start:end] - reference[start:end])
    after = rms_db(stepped[settled:] - reference[settled:])
    report.check("automation step from 0 to 100", fmt, RAN_DB < before <= HISS_DB and after > CHANGED_DB,
                 f"difference {before:.1f} dBFS before the step, {after:.1f} dBFS after")


def check_reopened(report, fmt, rate, out):
    # Only the loudness analysis' result is saved, not the analysis: after reopening the make-up
    # differs a little until it has learned again.
    a, b = out["aftersave"], out["reopened"]
    window = int(0.4 * rate)
    apart = [abs(rms_db(b[i:i + window]) - rms_db(a[i:i + window])) for i in range(0, len(a) - window, window)]
    late = max(apart[int(RELEARN_SECONDS * rate) // window:], default=math.inf)
    report.check("bounce after reopening equals the one before", fmt, max(apart) <= RELEARN_DB and late <= LEARNED_DB,
                 f"levels {max(apart):.2f} dB apart at most (0.4 s windows), {late:.3f} dB from "
                 f"{RELEARN_SECONDS:g} s on; {rms_db(b - a):.1f} dBFS difference")
    # At squeeze 0 only the seed and the timeline shape the output: the same hiss, or not.
    a, b = out["squeeze0"], out["reopened0"]
    settled = int(SETTLE_SECONDS * rate)
    same = rms_db(b[settled:] - a[settled:])
    report.check("the seed survives reopening (squeeze 0 before and after)", fmt, same <= SAME_HISS_DB,
                 f"{same:.1f} dBFS apart from {SETTLE_SECONDS:g} s on (another seed: about -81)")


LABELS = ("squeeze0", "squeeze40", "squeeze70", "squeeze100", "step", "saved", "aftersave", "reopened", "reopened0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, required=True)
    parser.add_argument("--step-seconds", type=float, required=True)
    parser.add_argument("results")
    args = parser.parse_args()
    rate = args.rate

    report = Report(rate)
    facts = read_facts(args.results)
    bounces = facts["bounce"]
    for error in facts["error"]:
        report.check("Ardour session", "both", False, error)

    loudness = Loudness()
    reference = left = None
    if ("no", "input") in bounces:
        reference = load(report, "input bounce", "none", bounces[("no", "input")])
    if reference is not None:
        report.check("input bounce", "none", rms_db(reference) > -40, f"{rms_db(reference):.1f} dBFS")
    if ("no", "left") in bounces:
        left = load(report, "mono input bounce", "none", bounces[("no", "left")])

    for fmt in ("LV2", "VST3"):
        check_found(report, fmt, facts["plugin"].get(fmt))
        check_mono(report, loudness, fmt, rate, left, facts["mono"].get(fmt),
                   [bounces.get((fmt, f"mono{squeeze}")) for squeeze in (0, 40)])

        missing = [label for label in LABELS if (fmt, label) not in bounces]
        if missing or reference is None:
            report.check("bounces", fmt, False, "missing: " + ", ".join(missing or ["the input"]))
            continue
        out = {label: load(report, "bounce " + label, fmt, bounces[(fmt, label)]) for label in LABELS}
        wrong = [label for label, o in out.items() if o is not None and o.shape != reference.shape]
        if wrong:
            report.check("bounces", fmt, False, "another length or channel count than the input: " + ", ".join(wrong))
        if wrong or any(o is None for o in out.values()):
            continue

        check_squeezes(report, loudness, fmt, rate, reference, out)
        check_step(report, fmt, rate, reference, out["step"], args.step_seconds)
        check_reopened(report, fmt, rate, out)
        values = facts["value"]
        print(f"note: {fmt}, {rate} Hz: the bounce before saving differs from the one after by "
              f"{rms_db(out['saved'] - out['aftersave']):.1f} dBFS; squeeze read by Ardour: "
              f"{values.get((fmt, 'inserted'), math.nan):.1f} when inserted (plays at 40), "
              f"{values.get((fmt, 'reopened'), math.nan):.1f} after reopening (plays at 70)")

    print(f"ardour {rate} Hz: {report.passed} passed, {report.failed} failed")
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
