#!/usr/bin/env python3
"""Every shipped binary in bin/ carries a version resource with the program's version number
(given as the first argument), its product name and a description of its own.

usage: check_versions.py VERSION BIN_DIR
"""
import glob
import os
import struct
import sys

RT_VERSION = 16


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(count):
        name, vsize, va, rawsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0"), va, max(vsize, rawsize), raw


def version_block(data):
    """The bytes of the first RT_VERSION resource, or None."""
    for name, va, size, raw in sections(data):
        if name != b".rsrc":
            continue

        def entries(offset):
            named, ids = struct.unpack_from("<HH", data, raw + offset + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", data, raw + offset + 16 + 8 * i)
                yield ident, target

        for ident, target in entries(0):
            if ident != RT_VERSION or not target & 0x80000000:
                continue
            node = target & 0x7FFFFFFF
            while True:  # down the name and language levels to the first leaf
                _, child = next(entries(node))
                if not child & 0x80000000:
                    break
                node = child & 0x7FFFFFFF
            rva, length = struct.unpack_from("<II", data, raw + child)
            start = raw + rva - va
            return data[start:start + length]
    return None


def parse(block, offset=0):
    """One VS_VERSIONINFO node: (key, value, children), value bytes or text."""
    length, vlength, kind = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    pos = offset + 6
    key_end = block.index(b"\0\0", pos)
    while (key_end - pos) % 2:
        key_end = block.index(b"\0\0", key_end + 1)
    key = block[pos:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if kind == 1:  # text, vlength in characters
        value = block[pos:pos + 2 * vlength].decode("utf-16-le").rstrip("\0")
        pos += 2 * vlength
    else:
        value = block[pos:pos + vlength]
        pos += vlength
    pos = (pos + 3) & ~3
    children = []
    while pos < end:
        child = parse(block, pos)
        children.append(child[:3])
        pos = (pos + child[3] + 3) & ~3
    return key, value, children, length


def strings(block):
    key, fixed, children, _ = parse(block)
    assert key == "VS_VERSION_INFO", key
    signature, _, fmaj, fmin, pmaj, pmin = struct.unpack_from("<IIIIII", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    found = {"#file": (fmaj >> 16, fmaj & 0xFFFF, fmin >> 16, fmin & 0xFFFF),
             "#product": (pmaj >> 16, pmaj & 0xFFFF, pmin >> 16, pmin & 0xFFFF)}
    for ckey, _, tables in children:
        if ckey == "StringFileInfo":
            for _, _, values in tables:
                for vkey, text, _ in values:
                    found[vkey] = text
    return found


def main():
    version, bin_dir = sys.argv[1], sys.argv[2]
    numbers = tuple(int(n) for n in version.split(".")) + (0, 0, 0)
    numbers = numbers[:4]
    binaries = sorted(glob.glob(os.path.join(bin_dir, "*.exe")) + glob.glob(os.path.join(bin_dir, "*.dll")) +
                      glob.glob(os.path.join(bin_dir, "*.plg")))
    names = {os.path.basename(b).lower() for b in binaries}
    faults = []
    for needed in ("tovix.exe", "tovixutl.dll"):
        if needed not in names:
            faults.append("%s missing from %s" % (needed, bin_dir))
    if not any(n.endswith(".plg") for n in names):
        faults.append("no plug-in in %s" % bin_dir)
    descriptions = {}
    for path in binaries:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            block = version_block(f.read())
        if block is None:
            faults.append("%s: no version resource" % name)
            continue
        info = strings(block)
        expect = {"#file": numbers, "#product": numbers, "FileVersion": version, "ProductVersion": version,
                  "ProductName": "Tovix", "OriginalFilename": name}
        for key, want in expect.items():
            if info.get(key) != want:
                faults.append("%s: %s is %r, not %r" % (name, key, info.get(key), want))
        description = info.get("FileDescription", "")
        if not description.startswith("Tovix"):
            faults.append("%s: FileDescription %r" % (name, description))
        if description in descriptions:
            faults.append("%s: same FileDescription as %s" % (name, descriptions[description]))
        descriptions[description] = name
        print("%-14s %s %s" % (name, info.get("FileVersion"), description))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
