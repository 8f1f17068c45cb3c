#!/usr/bin/env python3
"""Every program the scripts, the build and the tests run must come from a Debian package that
scripts/setup installs (or from a package every Debian system has): a tool that was only
installed by hand on a developer's machine fails on a fresh one."""
import glob
import os
import re
import shutil
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The programs run by scripts/, the CMake files and the tests. Python code that starts a program
# by a literal name is scanned below, so a new one there cannot be missed; shell scripts and the
# toolchain are listed by hand.
TOOLS = {
    # scripts/setup, scripts/build, scripts/test, scripts/tovix
    "apt-get", "dpkg-query", "locale", "localedef", "cmake", "ctest", "ninja", "python3",
    "xdpyinfo", "wine",
    # this check
    "apt-cache",
    # scripts/deps (the libraries cross-built from Debian's sources)
    "make", "nasm", "flock", "x86_64-w64-mingw32-ar", "x86_64-w64-mingw32-ranlib",
    # fixtures of the import filter's tests, and of the example plug-in's (Sun raster)
    "cjpeg", "cwebp", "img2webp", "pnmtorast", "rasttopnm",
    # the toolchains
    "clang", "clang++", "x86_64-w64-mingw32-gcc-posix", "x86_64-w64-mingw32-g++-posix",
    "x86_64-w64-mingw32-windres",
    # the end-to-end harness
    "Xvfb", "wineserver", "wineboot", "xdotool", "convert",
    # archives made for the archive extractors' tests, and the peers of their benchmark
    "7z", "jlha", "bsdtar",
    # the valid files the bad-input cases start from (tests/unit/badinput.py)
    "zip", "gcab", "xorriso",
}


SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"


def setup_packages():
    with open(os.path.join(ROOT, "scripts", "setup")) as f:
        text = f.read()
    m = re.search(r"^pkgs=\((.*?)\)", text, re.S | re.M)
    return set(m.group(1).split())


def literal_programs():
    """Programs that Python code under tests/, scripts/ and bench/ starts by a literal name."""
    found = {}
    call = re.compile(r"(?:subprocess\.(?:run|Popen|call|check_call|check_output)|_run)\(\s*\[\s*"
                      r"\"([^\"]+)\"")
    files = [p for d in ("tests", "scripts", "bench")
             for p in glob.glob(os.path.join(ROOT, d, "**", "*"), recursive=True)
             if os.path.isfile(p) and (p.endswith(".py") or _is_python_script(p))]
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in call.findall(f.read()):
                found.setdefault(os.path.basename(name), os.path.relpath(path, ROOT))
    return found


def _is_python_script(path):
    try:
        with open(path, "rb") as f:
            first = f.readline()
    except OSError:
        return False
    return first.startswith(b"#!") and b"python" in first


def owner(path):
    """The Debian package that installed PATH (after following links), or None."""
    real = os.path.realpath(path)
    for p in (path, real):
        out = subprocess.run(["dpkg-query", "-S", p], capture_output=True, text=True)
        if out.returncode == 0:
            return out.stdout.split(":")[0].strip()
    return None


def closure(packages):
    """PACKAGES and everything they depend on (pre-depends included)."""
    out = subprocess.run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
                          "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
                          "--no-enhances"] + sorted(packages), capture_output=True, text=True)
    names = set(packages)
    for line in out.stdout.splitlines():
        line = line.strip().lstrip("|")
        if ":" in line:
            line = line.split(":", 1)[1]
        line = line.strip().strip("<>")
        if line and " " not in line:
            names.add(line.split(":")[0])
    return names


def base_system():
    """Packages every Debian system has (priority required), and what they need."""
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Priority}\n"],
                         capture_output=True, text=True)
    return {l.split()[0] for l in out.stdout.splitlines() if l.endswith(" required")}


class ToolsComeFromTheInstallList(unittest.TestCase):
    def test_python_code_starts_only_listed_programs(self):
        unlisted = {n: where for n, where in literal_programs().items() if n not in TOOLS}
        self.assertEqual(unlisted, {}, "programs started by the tests but missing from TOOLS")

    def test_every_tool_is_installed_by_setup(self):
        installed = closure(setup_packages()) | closure(base_system())
        missing = {}
        for tool in sorted(TOOLS):
            # The system's directories, not PATH: a developer's own python or tools must not
            # hide a missing package.
            path = shutil.which(tool, path=SYSTEM_PATH)
            if path is None:
                missing[tool] = "not in %s after scripts/setup" % SYSTEM_PATH
                continue
            pkg = owner(path)
            if pkg is None or pkg.split(":")[0] not in installed:
                missing[tool] = "from %s, which scripts/setup does not install" % pkg
        self.assertEqual(missing, {})

    def test_the_check_notices_a_tool_setup_does_not_install(self):
        # xwininfo comes from x11-utils: without that package the check must fail for it.
        pkgs = setup_packages() - {"x11-utils"}
        self.assertNotIn(owner(shutil.which("xwininfo", path=SYSTEM_PATH) or "/usr/bin/xwininfo"),
                         closure(pkgs) | closure(base_system()))


if __name__ == "__main__":
    unittest.main()
