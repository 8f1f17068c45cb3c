#!/usr/bin/env python3
"""The licence of every library built into a shipped binary lies in bin/licenses/: for each NAME
given, NAME.copyright.txt (Debian's copyright file) and, for a library cross-built from Debian's
source package (NAME+ given), at least one upstream licence file NAME.*.txt besides.

usage: check_licenses.py BIN_DIR NAME[+]...
"""
import os
import re
import sys


def main():
    folder = os.path.join(sys.argv[1], "licenses")
    files = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    faults = []
    for arg in sys.argv[2:]:
        name = arg.rstrip("+")
        own = [f for f in files if f.startswith(name + ".") and f.endswith(".txt")]
        if name + ".copyright.txt" not in own:
            faults.append("%s: no %s.copyright.txt in %s" % (name, name, folder))
        if arg.endswith("+") and len(own) < 2:
            faults.append("%s: no upstream licence file beside its copyright file" % name)
        for f in own:
            with open(os.path.join(folder, f), "rb") as h:
                text = h.read().decode("utf-8", "replace")
            if not re.search(r"copyright|licen[cs]e|public domain", text, re.I):
                faults.append("%s: no licence text in it" % f)
        print("%-14s %s" % (name, " ".join(own)))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults or len(sys.argv) < 3 else 0


if __name__ == "__main__":
    sys.exit(main())
