#!/usr/bin/env python3
"""Reads the version resource back from built Windows binaries and checks it.

usage: version_resource.py VERSION MAKER PRODUCT FILE[=DESCRIPTION] ...

Each FILE must carry the file and product version VERSION.0 (fixed part and strings), the company
name MAKER, the product name PRODUCT and the file description DESCRIPTION (default PRODUCT).
"""
import struct
import sys


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(count):
        name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0").decode(), vaddr, raddr, rsize


def resource_leaf(data, base, offset, path):
    """Follows resource directory entries by id; returns (rva, size) of the first leaf."""
    named, ids = struct.unpack_from("<HH", data, base + offset + 12)
    entries = [struct.unpack_from("<II", data, base + offset + 16 + 8 * i) for i in range(named + ids)]
    if path:
        entries = [e for e in entries if e[0] == path[0]]
    if not entries:
        raise ValueError("no version resource")
    target = entries[0][1]
    if target & 0x80000000:
        return resource_leaf(data, base, target & 0x7FFFFFFF, path[1:])
    rva, size = struct.unpack_from("<II", data, base + target)
    return rva, size


def utf16z(data, offset):
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def align4(offset):
    return (offset + 3) & ~3


def parse_block(data, offset):
    """One VS_VERSIONINFO-style node: (key, value bytes, is text, children, end)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    key, cursor = utf16z(data, offset + 6)
    cursor = align4(cursor)
    value_bytes = value_length * 2 if is_text else value_length
    value = data[cursor:cursor + value_bytes]
    cursor = align4(cursor + value_bytes)
    end = offset + length
    children = []
    while cursor < end:
        child = parse_block(data, cursor)
        children.append(child)
        cursor = align4(child[4])
    return key, value, is_text, children, end


def read_version(path):
    data = open(path, "rb").read()
    rsrc = [s for s in sections(data) if s[0] == ".rsrc"]
    if not rsrc:
        raise ValueError("no resource section")
    _, vaddr, raddr, _ = rsrc[0]
    rva, size = resource_leaf(data, raddr, 0, [16])  # RT_VERSION
    start = raddr + rva - vaddr
    key, fixed, _, children, _ = parse_block(data[start:start + size], 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("bad version resource")
    signature, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", fixed, 0)
    if signature != 0xFEEF04BD:
        raise ValueError("bad fixed file info")
    dotted = lambda ms, ls: "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                for entry in table[3]:
                    strings[entry[0]] = entry[1].decode("utf-16-le").rstrip("\0")
    return dotted(fms, fls), dotted(pms, pls), strings


def main(argv):
    version, maker, product = argv[1:4]
    failures = 0
    for spec in argv[4:]:
        path, _, description = spec.partition("=")
        description = description or product
        try:
            file_version, product_version, strings = read_version(path)
        except (ValueError, struct.error, OSError) as error:
            print(f"FAIL {path}: {error}")
            failures += 1
            continue
        wanted = {
            "fixed file version": (file_version, version + ".0"),
            "fixed product version": (product_version, version + ".0"),
            "FileVersion": (strings.get("FileVersion"), version + ".0"),
            "ProductVersion": (strings.get("ProductVersion"), version + ".0"),
            "CompanyName": (strings.get("CompanyName"), maker),
            "ProductName": (strings.get("ProductName"), product),
            "FileDescription": (strings.get("FileDescription"), description),
        }
        wrong = [f"{k} is {got!r}, not {want!r}" for k, (got, want) in wanted.items() if got != want]
        for line in wrong:
            print(f"FAIL {path}: {line}")
        if not wrong:
            print(f"ok   {path}: {product} {version}.0 by {maker}, \"{description}\"")
        failures += bool(wrong)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
