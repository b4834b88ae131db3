#!/usr/bin/env python3
"""Runs clap-info on the built CLAP and checks what it reports.

usage: clap_info_check.py CLAP_FILE COMMAND...

COMMAND (clap-info, maybe behind an emulator such as wine or qemu) is run with CLAP_FILE as the
file to inspect. Its JSON must show one plug-in with Tessock's id, features and version, the one
parameter "Squeeze" in its own range 0 to 100 with default 40, and one stereo main port each way.
"""
import json
import subprocess
import sys


def main():
    clap, command = sys.argv[1], sys.argv[2:]
    if len(clap) > 1 and clap[1] == ":":   # a Windows path, for a program under Wine
        clap = clap.replace("/", "\\")
    done = subprocess.run(command + [clap], capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        print(done.stdout, done.stderr)
        return "clap-info failed with %d" % done.returncode
    # Whatever the plug-in prints before the JSON (the wrapper's notes) is not part of it.
    text = done.stdout[done.stdout.index("{"):]
    info = json.loads(text)
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append("%s: %r, expected %r" % (what, actual, wanted))

    expect("plug-in count", info.get("plugin_count"), 1)
    plugin = info["plugins"][0]
    d = plugin["descriptor"]
    expect("id", d.get("id"), "com.wendlecraft.tessock")
    expect("name", d.get("name"), "Tessock")
    expect("vendor", d.get("vendor"), "Wendlecraft")
    expect("version", d.get("version"), "0.1.2")
    expect("features", d.get("features"), ["audio-effect", "compressor", "stereo"])

    ext = plugin["extensions"]
    params = ext["clap.params"]
    expect("parameter count", params.get("param-count"), 1)
    squeeze = params["param-info"][0]
    expect("parameter name", squeeze.get("name"), "Squeeze")
    expect("parameter range", {k: squeeze["values"][k] for k in ("min", "max", "default")},
           {"min": 0.0, "max": 100.0, "default": 40.0})
    expect("parameter flags", squeeze.get("flags"), ["auto"])

    ports = ext["clap.audio-ports"]
    for side in ("input", "output"):
        expect(side + " port count", ports.get(side + "-port-count"), 1)
        port = ports[side + "-ports"][0]
        expect(side + " port", (port.get("channel-count"), port.get("port-type"), port["flags"]["fields"]),
               (2, "stereo", ["CLAP_AUDIO_PORT_IS_MAIN"]))
    expect("audio-ports-config", ext["clap.audio-ports-config"].get("implemented"), False)
    expect("state", ext["clap.state"].get("implemented"), True)
    expect("latency", ext["clap.latency"].get("latency"), 0)
    expect("gui", ext["clap.gui"].get("implemented"), True)

    for f in failures:
        print("FAIL " + f)
    if failures:
        return 1
    print("clap-info: %s %s, %s, Squeeze %g..%g default %g, stereo in and out" % (
        d["id"], d["version"], ", ".join(d["features"]), squeeze["values"]["min"],
        squeeze["values"]["max"], squeeze["values"]["default"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
