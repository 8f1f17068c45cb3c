"""Helpers of the leak and loss checks (test_handoffsoak.py and bench/soak/handoff): what a
running tovix.exe holds, names handed over by DDE pokes until each has opened or been reported,
open/close cycles of each kind of window, and the tovix.exe processes left in a prefix.

What a process holds is counted inside it by the probe's hook DLL (probe counts): its GDI
objects from its GDI handle table, its windows and its menus; GetGuiResources answers 0 under
Wine. The private bytes are its committed private pages (VirtualQuery), as GetProcessMemoryInfo's
PrivateUsage is 0 under Wine; beside them the bytes in use in its heaps, and (not judged: pages
come and go with the kernel's paging) the Wine process's own resident pages from Linux.
"""

import os
import time
import zipfile

import bmpfixture
import tovixe2e as e2e
from resource_ids import CM_DOCFIRST, CM_EXIT, IDC_ARC_OPEN

WM_CLOSE = 0x10
WM_COMMAND = 0x111
# The figures a snapshot keeps, in the order they are shown.
FIGURES = ("gdi", "windows", "menus", "private", "heap")
# Shown beside them, not judged: the device contexts, each with its clip region and surface.
# Wine keeps the DCs of GetDC and BeginPaint in a cache that grows to the most windows painting
# at the same moment (with 90 pictures opening together it settles at 66 within 400 pokes).


def tovix_processes(prefix):
    """Linux pids of the tovix.exe processes running in the Wine prefix PREFIX."""
    pids = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % d, "rb") as f:
                cmd = f.read().split(b"\0")
            with open("/proc/%s/environ" % d, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if b"WINEPREFIX=" + os.fsencode(prefix) in env and \
                any(os.path.basename(a.replace(b"\\", b"/")).lower() == b"tovix.exe" for a in cmd[:2]):
            pids.append(int(d))
    return pids


def private_bytes(pid):
    """The bytes of the pages private to Linux process PID (clean and dirty)."""
    total = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1]) * 1024
    return total


def growth(before, after):
    """AFTER against BEFORE in per cent (0 when both are 0)."""
    if before == 0:
        return 0.0 if after == 0 else 100.0
    return 100.0 * (after - before) / before


class Viewer:
    """A running first instance: its main window, its process, and the ways the checks drive it."""

    def __init__(self, case_or_session, prog, main):
        self.session = getattr(case_or_session, "session", case_or_session)
        self.probe = self.session.probe
        self.prog, self.main = prog, main

    def snapshot(self):
        """{figure: value} of FIGURES and 'dcs', taken while nothing is being opened. 'gdi' are
        the GDI objects apart from the device contexts (see FIGURES)."""
        c = self.probe.counts(self.main)
        dcs = c["gdi.dc.01"] + c["gdi.memdc.41"]
        return {"gdi": c["gdi"] - dcs - c["gdi.region.04"] - c["gdi.bitmap.05"], "dcs": dcs, "windows": c["windows"], "menus": c["menus"],
                "private": c["committed"], "heap": c["heap"], "linux": private_bytes(self.prog.pid)}

    def notices(self):
        """The lines of the notice window (none without it)."""
        for h in self.probe.find("OXNoticeDlg"):
            for c in self.probe.children(h):
                if c[2].lower() == "listbox":
                    return self.probe.listbox(c[0])["items"]
        return []

    def close_all(self, handles):
        """Asks each window of HANDLES to close, many per probe run."""
        handles = list(handles)
        for i in range(0, len(handles), 200):
            self.probe.post_all(*[(h, WM_CLOSE, 0, 0) for h in handles[i:i + 200]])

    def settle(self, timeout=120):
        """Waits until no picture and no notice window is left (they were asked to close)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.probe.find("TovixSMWPic") and not self.probe.find("OXNoticeDlg"):
                return True
            time.sleep(0.1)
        return False

    def waiting(self):
        """How many names the load queue window lists (0 without it)."""
        for h in self.probe.find("TovixQueue"):
            for c in self.probe.children(h):
                if c[2].lower() == "listbox":
                    return self.probe.listbox(c[0])["count"]
        return 0

    def hand_over(self, names, pictures, missing, timeout=300, after_poke=None):
        """Pokes NAMES (Windows paths, one conversation) and closes each picture as it appears,
        until every one of PICTURES (captions' name parts) has opened and every one of MISSING
        (file names) has its notice line, or TIMEOUT s pass without progress. Then the notice
        window is closed too. Returns (opened, reported, lost, acked): the pictures seen (each
        window counted), the missing names reported, the names neither opened nor reported,
        the pokes taken. AFTER_POKE is called once the last poke was taken."""
        listing = os.path.join(self.session.tmp, "pokes.txt")
        with open(listing, "w", encoding="cp1252", newline="\r\n") as f:
            f.write("".join(n + "\n" for n in names))
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              "list:" + e2e.winpath(listing))
        acked = sum(acks) if connected else 0
        if after_poke:
            after_poke()
        seen, reported = {}, set()
        want_pics, want_missing = set(pictures), set(missing)
        last = time.monotonic()
        while time.monotonic() - last < timeout:
            shown = self.probe.titles("TovixSMWPic")
            new = {h: t.split(" (")[0] for h, t in shown.items() if h not in seen and " (" in t}
            if new:
                seen.update(new)
                self.close_all(new)
                last = time.monotonic()
            # The notice window keeps only its newest lines: what it shows now adds to what
            # it showed before.
            lines = self.notices()
            now = {ln.split(":", 1)[1].split(" (")[0] for ln in lines if ":" in ln}
            if not now <= reported:
                reported |= now
                last = time.monotonic()
            if want_pics <= set(seen.values()) and want_missing <= reported:
                break
            time.sleep(0.1)
        self.close_all(self.probe.find("OXNoticeDlg"))
        self.close_all(self.probe.find("TovixSMWPic"))
        lost = (want_pics - set(seen.values())) | (want_missing - reported)
        return len(seen), len(reported & want_missing), len(lost), acked


class Cycles:
    """Open/close cycles of each kind of window in a Viewer: a picture, a folder's catalog, an
    archive with one of its members, the text browser of a picture's document. Each cycle
    leaves the viewer as it was before it; a HarnessError says which step did not happen."""

    def __init__(self, viewer, folder):
        self.v, self.probe = viewer, viewer.probe
        os.makedirs(folder, exist_ok=True)
        self.picture = pictures(folder, ["cycle.bmp"])[0]
        with open(os.path.join(folder, "cycle.txt"), "wb") as f:
            f.write(b"A document beside the picture\r\nsecond line\r\n")
        self.catalog = os.path.join(folder, "catalog")
        pictures(self.catalog, ["c%d.bmp" % i for i in range(4)], 24, 18)
        self.catalog = e2e.winpath(self.catalog)
        zpath = os.path.join(folder, "cycle.zip")
        with zipfile.ZipFile(zpath, "w") as z:
            for i in range(2):
                z.write(bmpfixture.write_bmp24(os.path.join(folder, "m%d.bmp" % i), 32, 24), "m%d.bmp" % i)
        self.archive = e2e.winpath(zpath)
        self.holder = None  # the picture whose document the text cycles open

    def _poke(self, name):
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName", name)
        if not (connected and acks == [True]):
            raise e2e.HarnessError("the poke of %s was not taken (connected %s, acks %s)" % (name, connected, acks))

    def _wait(self, cls, title, what):
        h = self.probe.wait(cls, title, 60)
        if h is None:
            raise e2e.HarnessError("no %s" % what)
        return h

    def _gone(self, cls, title="", timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.probe.find(cls, title):
                return
            time.sleep(0.05)
        raise e2e.HarnessError("a %s window %r stayed" % (cls, title))

    def picture_cycle(self):
        self._poke(self.picture)
        h = self._wait("TovixSMWPic", "cycle.bmp (", "picture window")
        self.probe.close(h)
        self._gone("TovixSMWPic", "cycle.bmp (")

    def catalog_cycle(self):
        self._poke(self.catalog + "\\")
        h = self._wait("TovixFile", self.catalog + "\\*.*", "catalog window")
        self.probe.close(h)
        self._gone("TovixFile", self.catalog + "\\*.*")

    def archive_cycle(self):
        self._poke(self.archive)
        dlg = self._wait("OXArcDlg", "", "archive dialog")
        self.probe.post(dlg, WM_COMMAND, IDC_ARC_OPEN, 0)
        pic = self._wait("TovixSMWPic", "m0.bmp (", "member picture")
        self.probe.close(pic)
        self._gone("TovixSMWPic", "m0.bmp (")
        self.probe.close(dlg)
        self._gone("OXArcDlg")
        self._gone("TovixFile", self.archive)

    def text_cycle(self):
        if self.holder is None:
            self._poke(self.picture)
            self.holder = self._wait("TovixSMWPic", "cycle.bmp (", "picture window")
        self.probe.command(self.holder, CM_DOCFIRST)
        doc = self._wait("TovixSMWDoc", "cycle.", "text browser")
        self.probe.close(doc)
        self._gone("TovixSMWDoc")

    def kinds(self):
        """(name, cycle) of each kind, the text browser's last (its picture stays open)."""
        return [("picture", self.picture_cycle), ("catalog", self.catalog_cycle),
                ("archive", self.archive_cycle), ("text", self.text_cycle)]


class LeakChecks:
    """What the leak tests share (mixed into an e2e.TovixTestCase): a first instance, its exit
    with nothing left in the prefix, and the check that the counts stayed flat."""

    def viewer(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        return Viewer(self, prog, main)

    def exit(self, viewer):
        self.probe.command(viewer.main, CM_EXIT)
        self.assertEqual(viewer.prog.wait(60), 0)
        self.until("no tovix.exe left in the prefix",
                   lambda: tovix_processes(self.session.prefix) == [], timeout=30)

    def assertFlat(self, before, after, limit):
        """Windows, menus and GDI objects (but the DCs Wine keeps) the same, the heaps' bytes and
        the private bytes within LIMIT per cent."""
        self.assertEqual((after["windows"], after["menus"], after["gdi"]),
                         (before["windows"], before["menus"], before["gdi"]), (before, after))
        for k in ("heap", "private"):
            self.assertLessEqual(growth(before[k], after[k]), limit, (k, before, after))


def pictures(folder, names, w=40, h=30):
    """Writes a small 24-bit picture for each of NAMES in FOLDER; their Windows paths."""
    os.makedirs(folder, exist_ok=True)
    out = []
    for n in names:
        path = os.path.join(folder, n)
        if not os.path.exists(path):
            bmpfixture.write_bmp24(path, w, h)
        out.append(e2e.winpath(path))
    return out
