"""The program's resource, command and control ids, as src/resources/resource.h defines them:
tests name ids, they never repeat the numbers."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "resources", "resource.h")


def _read(path):
    ids = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"#define\s+([A-Z][A-Z0-9_]*)\s+(\d+)\b", line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


IDS = _read(_HEADER)
globals().update(IDS)
