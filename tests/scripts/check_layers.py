#!/usr/bin/env python3
"""Fails when a file of src/ or plugins/ includes a header of a folder above its own.

The folders of src/ stand in layers, each depending only on those beneath it (the order of the
top-level CMakeLists.txt, where each target links only the layers beneath it). Headers are found
by their file name, which is unique in the tree. The shipped plug-ins are separate libraries:
they see the plug-in interface, the portable Windows types with the header-only DIB layout and
global memory helpers beside them, and their own common folder only.
"""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# From the bottom; folders on one line are of one layer and may not include each other.
LAYERS = [
    ["src/framework", "src/util", "src/resources"],
    ["src/picture"],
    ["src/base"],
    ["src/frame"],
    ["src/open"],
    ["src/view"],
    ["src/plugin"],
    ["src/archive"],
    ["src/catalog"],
    ["src/tovix"],
]
PLUGIN_SEES = {
    "src/plugin/tovixplg.h",
    "src/util/winport.h",
    "src/util/DibLayout.h",
    "src/util/GlobalMemory.h",
    "src/util/AnsiName.h",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank_of(folder):
    for i, layer in enumerate(LAYERS):
        if folder in layer:
            return i
    return None


def sources(top):
    for root, dirs, files in os.walk(os.path.join(ROOT, top)):
        dirs.sort()
        for f in sorted(files):
            if f.endswith((".h", ".c", ".cpp", ".rc")):
                yield os.path.join(root, f)


def main():
    headers = {}
    for top in ("src", "plugins"):
        for path in sources(top):
            headers.setdefault(os.path.basename(path), []).append(os.path.relpath(path, ROOT))
    problems = []
    for name, paths in headers.items():
        if name.endswith(".h") and len(paths) > 1:
            problems.append("header name used twice: %s" % ", ".join(paths))
    for top in ("src", "plugins"):
        for path in sources(top):
            rel = os.path.relpath(path, ROOT)
            folder = "/".join(rel.split("/")[:2])
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    found = headers.get(os.path.basename(m.group(1)))
                    if not found:
                        continue  # a system or generated header
                    target = found[0]
                    tfolder = "/".join(target.split("/")[:2])
                    if tfolder == folder:
                        continue
                    if top == "plugins":
                        ok = target in PLUGIN_SEES or tfolder == "plugins/common"
                    else:
                        mine, theirs = rank_of(folder), rank_of(tfolder)
                        if mine is None:
                            problems.append("%s: folder %s has no layer" % (rel, folder))
                            break
                        ok = theirs is not None and theirs < mine
                    if not ok:
                        problems.append("%s:%d includes %s, which is not beneath %s" % (rel, n, target, folder))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
