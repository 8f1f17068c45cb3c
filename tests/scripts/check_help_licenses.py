#!/usr/bin/env python3
"""The help page on the licences names every licence file that lies in bin/licenses/ beside the
program, and no file that is not there, in each language given (files named as <code>FILE</code>).

usage: check_help_licenses.py BIN_DIR PAGE...
"""
import os
import re
import sys


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder = os.path.join(sys.argv[1], "licenses")
    shipped = set(os.listdir(folder)) if os.path.isdir(folder) else set()
    faults = [] if shipped else ["no licence files in %s" % folder]
    for page in sys.argv[2:]:
        with open(page, encoding="utf-8") as f:
            named = set(re.findall(r"<code>([^<>]+\.txt)</code>", f.read()))
        for name in sorted(shipped - named):
            faults.append("%s: does not name %s (in %s)" % (page, name, folder))
        for name in sorted(named - shipped):
            faults.append("%s: names %s, which is not in %s" % (page, name, folder))
        print("%s: %d licence files" % (page, len(named)))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
