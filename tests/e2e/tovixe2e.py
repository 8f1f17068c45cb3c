"""End-to-end test harness: runs Win32 programs under Wine on a private Xvfb display.

A test module subclasses TovixTestCase; each class gets one Session (an Xvfb display of the
class's DEPTH and a free Wine prefix of that depth, with a virtual desktop), each test starts its
programs through it and everything is ended by PID when the test or the class ends, also when
it fails. A watchdog process ends what is left if the test process itself is killed.

    class StartUp(tovixe2e.TovixTestCase):
        DEPTH = 24
        def test_exit_command(self):
            prog = self.start_tovix()
            main = self.wait_window("TOXMAINWIN")
            self.assertTrue(self.probe.info(main)["iconic"] == "1")
            self.probe.command(main, 24310)
            self.assertEqual(prog.wait(20), 0)
            self.assertIn("Display", self.ini.read())

Environment (set by CTest): TOVIX_EXE, TOVIX_PROBE, TOVIX_FIXTURE, TOVIX_BUILD_DIR. Prefixes
live in TOVIX_WINE_DIR (default <repo>/build/wine).

The module is also a command:  tovixe2e.py prefix PATH [--no-desktop]   makes a prefix;
tovixe2e.py fonts PREFIX   gives a user's prefix the tests' fonts and Japanese substitutes;
tovixe2e.py run [--screenshot PNG] [--windows LIST] FILE...   runs tovix.exe headless (the run
command); LIST gets the program's windows.
"""

import configparser
import errno
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD_DIR = os.environ.get("TOVIX_BUILD_DIR", os.path.join(ROOT, "build", "win"))
WINE_DIR = os.environ.get("TOVIX_WINE_DIR", os.path.join(ROOT, "build", "wine"))
TOVIX_EXE = os.environ.get("TOVIX_EXE", os.path.join(BUILD_DIR, "bin", "tovix.exe"))
PROBE_EXE = os.environ.get("TOVIX_PROBE", os.path.join(BUILD_DIR, "tests", "probe.exe"))
FIXTURE_EXE = os.environ.get("TOVIX_FIXTURE", os.path.join(BUILD_DIR, "tests", "fixture.exe"))
DRAGSOURCE_EXE = os.path.join(os.path.dirname(PROBE_EXE), "dragsource.exe")
WINE = shutil.which("wine") or "wine"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
FONTS = "/usr/share/wine/fonts"
DESKTOP = "Tovix"
SCREEN = "1024x768"
# How many Wine prefixes (each with its own Xvfb and wineserver) the sessions of one display
# depth share out, so that test modules of one depth run side by side.
PREFIXES_PER_DEPTH = max(1, int(os.environ.get("TOVIX_PREFIXES_PER_DEPTH", "3")))
# Bumped whenever the prefix set-up changes, so that old prefixes are made again.
PREFIX_VERSION = "5"

WM_CLOSE = 0x10
WM_COMMAND = 0x111


class HarnessError(Exception):
    pass


def base_env(prefix, display=None, lang=None):
    env = dict(os.environ)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = env.get("TOVIX_WINEDEBUG", "-all")
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    for k in ("LANG", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
        env.pop(k, None)
    env["LANG"] = lang or "C.UTF-8"
    return env


def winpath(path):
    """The Windows name of a Linux path (drive Z: is the root in every prefix)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _run(cmd, env, timeout, log=None):
    """Runs a short command with output to a file (never a pipe: Wine's services inherit it)."""
    out = log or open(os.devnull, "wb")
    try:
        return subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                              timeout=timeout).returncode
    finally:
        if log is None:
            out.close()


class FileLock:
    """An flock on PATH, taken with a timeout."""

    def __init__(self, path, timeout=600):
        self.path, self.timeout, self.fd = path, timeout, None

    def __enter__(self):
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o644)
        deadline = time.monotonic() + self.timeout
        while True:
            try:
                fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return self
            except OSError as e:
                if e.errno not in (errno.EAGAIN, errno.EACCES) or time.monotonic() > deadline:
                    os.close(self.fd)
                    self.fd = None
                    raise HarnessError("timed out waiting for lock " + self.path)
                time.sleep(0.2)

    def try_enter(self):
        """Takes the lock if it is free now; whether it was taken."""
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o644)
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except OSError as e:
            os.close(self.fd)
            self.fd = None
            if e.errno not in (errno.EAGAIN, errno.EACCES):
                raise
            return False

    def __exit__(self, *exc):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


# ---- prefixes -----------------------------------------------------------------------------

def _desktop_reg(path):
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write("REGEDIT4\n\n")
        f.write("[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n\"ShowCrashDialog\"=dword:00000000\n\n")
        f.write("[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n\"Desktop\"=\"%s\"\n\n" % DESKTOP)
        f.write("[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n\"%s\"=\"%s\"\n\n"
                % (DESKTOP, SCREEN))


# The Japanese face names the program and Wine's own dialogs ask for, answered by Debian's VL
# Gothic (fonts-vlgothic): without a substitute a request for them falls back by character
# set, to whatever font the system's font configuration offers first.
FONT_SUBSTITUTES = {
    "ＭＳ Ｐゴシック": "VL PGothic", "ＭＳ ゴシック": "VL Gothic", "MS PGothic": "VL PGothic",
    "MS Gothic": "VL Gothic", "MS UI Gothic": "VL PGothic",
}


# Raster fonts every Windows has that Wine reads only from its .fon files (it skips the
# bitmap-only .ttf of the same faces): FixedSys, the text browser's default face.
RASTER_FONTS = {"vgafix.fon"}


def _fonts_reg(path):
    """The font substitutes as a registry file (UTF-16: the names are not ASCII)."""
    lines = ["Windows Registry Editor Version 5.00", "",
             "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]"]
    lines += ['"%s"="%s"' % kv for kv in FONT_SUBSTITUTES.items()]
    with open(path, "w", encoding="utf-16", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def install_fonts(prefix, env, log=None, wait=True):
    """Gives PREFIX what the tests' prefixes have for drawing: Wine's own fonts in the Windows
    font folder (captions need Marlett, the text browser FixedSys) and the Japanese substitutes. Returns regedit's code.
    WAIT: let the wineserver end, which writes the registry to disk (not for a user's prefix,
    whose server may be serving other programs: it has the values already)."""
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    if os.path.isdir(FONTS):
        for name in os.listdir(FONTS):
            wanted = name.lower().endswith(".ttf") or name.lower() in RASTER_FONTS
            if wanted and not os.path.exists(os.path.join(fonts, name)):
                shutil.copy(os.path.join(FONTS, name), fonts)
    reg = os.path.join(prefix, "drive_c", "tovix-fonts.reg")
    _fonts_reg(reg)
    try:
        return _run([WINE, "regedit", "/S", "C:\\tovix-fonts.reg"], env, 120, log)
    finally:
        if wait:
            _run([WINESERVER, "-w"], env, 120, log)
        os.unlink(reg)


def user_prefix_fonts(prefix):
    """install_fonts for the user's own prefix, once per set-up version (the run command with
    a display). The user's display and language are kept."""
    mark = os.path.join(prefix, ".tovix-fonts")
    try:
        with open(mark) as f:
            if f.read().strip() == PREFIX_VERSION:
                return 0
    except OSError:
        pass
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
    if not os.path.isdir(os.path.join(prefix, "drive_c")):
        _run(["wineboot", "-i"], env, 300)
    rc = install_fonts(prefix, env, wait=False)
    if rc == 0:
        with open(mark, "w") as f:
            f.write(PREFIX_VERSION + "\n")
    return rc


def _plain_reg(path):
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write("REGEDIT4\n\n")
        f.write("[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n\"ShowCrashDialog\"=dword:00000000\n\n")


def _ready(prefix):
    try:
        with open(os.path.join(prefix, ".tovix-ready")) as f:
            return f.read().strip() == PREFIX_VERSION
    except OSError:
        return False


def _make_prefix(prefix, desktop):
    """Makes PREFIX from nothing: wineboot, fonts, crash dialog off, virtual desktop."""
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    env = base_env(prefix)
    log = open(prefix + ".log", "wb")
    try:
        _run([WINESERVER, "-k"], env, 30, log)
        if _run(["wineboot", "-i"], env, 300, log) != 0:
            raise HarnessError("wineboot -i failed for %s (see %s.log)" % (prefix, prefix))
        _run([WINESERVER, "-w"], env, 120, log)
        if install_fonts(prefix, env, log) != 0:
            raise HarnessError("regedit (fonts) failed for %s (see %s.log)" % (prefix, prefix))
        reg = os.path.join(prefix, "drive_c", "tovix-setup.reg")
        (_desktop_reg if desktop else _plain_reg)(reg)
        rc = _run([WINE, "regedit", "/S", "C:\\tovix-setup.reg"], env, 120, log)
        # The registry reaches the files on disk only when the wineserver ends.
        _run([WINESERVER, "-w"], env, 120, log)
        os.unlink(reg)
        if rc != 0:
            raise HarnessError("regedit failed for %s (see %s.log)" % (prefix, prefix))
    finally:
        log.close()
    with open(os.path.join(prefix, ".tovix-ready"), "w") as f:
        f.write(PREFIX_VERSION + "\n")


def ensure_prefix(prefix, desktop=True):
    """Makes PREFIX once per tree; a prefix with a desktop is a copy of the tree's base one."""
    prefix = os.path.abspath(prefix)
    with FileLock(prefix + ".lock"):
        if _ready(prefix):
            return prefix
        if not desktop:
            _make_prefix(prefix, False)
            return prefix
        base = os.path.join(WINE_DIR, "base")
        with FileLock(base + ".lock"):
            if not _ready(base):
                _make_prefix(base, True)
            shutil.rmtree(prefix, ignore_errors=True)
            # symlinks=True keeps dosdevices (c: -> ../drive_c, z: -> /) as links.
            shutil.copytree(base, prefix, symlinks=True)
    return prefix


# ---- processes ----------------------------------------------------------------------------

def _alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[-1][:1] != "Z"
    except OSError:
        return False


def _kill_pid(pid, grace=3.0):
    if not _alive(pid):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except OSError:
        return
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and _alive(pid):
        time.sleep(0.05)
    if _alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


class Watchdog:
    """A detached process that ends the registered PIDs and wineservers should this process
    die without cleaning up (a CTest time-out kills the test process outright)."""

    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--watchdog"],
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        self.proc.wait(30)  # the watchdog forks and its first process ends at once

    def tell(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except (OSError, ValueError):
            pass

    def close(self):
        self.tell("end")
        try:
            self.proc.stdin.close()
        except OSError:
            pass


def _watchdog_main():
    if os.fork():
        os._exit(0)
    pids, prefixes = set(), set()
    for raw in sys.stdin.buffer:
        kind, _, arg = raw.decode(errors="replace").strip().partition(" ")
        if kind == "end":
            return
        if kind == "pid":
            pids.add(int(arg))
        elif kind == "done":
            pids.discard(int(arg))
        elif kind == "prefix":
            prefixes.add(arg)
        elif kind == "unprefix":
            prefixes.discard(arg)
    for pid in pids:
        _kill_pid(pid, 1.0)
    for prefix in prefixes:
        _run([WINESERVER, "-k"], base_env(prefix), 30)


class Xvfb:
    """A private X server without a drawn pointer. Its screen is also a file (-fbdir), and the
    screenshots are read from there: a GetImage of the root window (what xwd -root does)
    answers black for Wine windows that lie wholly inside an earlier window, although the
    screen holds their pixels."""

    def __init__(self, depth):
        r, w = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.fbdir = tempfile.mkdtemp(prefix="tovix-xvfb-")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%sx%d" % (SCREEN, depth),
             "-fbdir", self.fbdir, "-nocursor", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(w)
        self.display = None
        deadline = time.monotonic() + 30
        data = b""
        try:
            while time.monotonic() < deadline and not data.endswith(b"\n"):
                import select
                ready, _, _ = select.select([r], [], [], 0.5)
                if ready:
                    chunk = os.read(r, 64)
                    if not chunk:
                        break
                    data += chunk
                elif self.proc.poll() is not None:
                    break
        finally:
            os.close(r)
        if not data.strip():
            self.stop()
            raise HarnessError("Xvfb did not start")
        self.display = ":" + data.decode().strip()

    @property
    def pid(self):
        return self.proc.pid

    def stop(self):
        if self.proc.poll() is None:
            _kill_pid(self.proc.pid)
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            pass
        self.log.close()
        shutil.rmtree(self.fbdir, ignore_errors=True)

    def framebuffer(self):
        """The path of the screen's memory, an XWD image with the installed colormap."""
        return os.path.join(self.fbdir, "Xvfb_screen0")


def _file_size_limit(limit):
    """None, or what a child runs before its program: no file it writes grows past LIMIT bytes,
    and a write that would fails as on a full disk (SIGXFSZ ignored, EFBIG)."""
    if limit is None:
        return None

    def limit_files():
        import resource
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limit_files


class Program:
    """One Wine process started by a Session."""

    def __init__(self, session, exe, args, env, file_size_limit=None):
        self.session = session
        self.out = tempfile.NamedTemporaryFile(prefix="tovix-e2e-", suffix=".out", delete=False)
        self.err = tempfile.NamedTemporaryFile(prefix="tovix-e2e-", suffix=".err", delete=False)
        self.proc = subprocess.Popen([WINE, exe] + list(args), env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err,
                                     preexec_fn=_file_size_limit(file_size_limit))
        self.pid = self.proc.pid
        session._track(self.pid)

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        """The exit code; HarnessError when the program is still running after TIMEOUT s."""
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("program %d still running after %ss" % (self.pid, timeout))
        self.session._untrack(self.pid)
        return rc

    @property
    def returncode(self):
        return self.proc.poll()

    def output(self):
        """What the program wrote to stdout so far (CR-LF turned into LF)."""
        with open(self.out.name, "rb") as f:
            return f.read().replace(b"\r\n", b"\n")

    def errors(self):
        """What the program and Wine wrote to stderr so far (Wine's traces land here)."""
        with open(self.err.name, "rb") as f:
            return f.read()

    def report_crash(self):
        """Writes a note to our stderr when the program (not the probe) ended on its own with a
        failure code, as a crash does (the crash dialog is off), so that it shows in the log."""
        rc = self.proc.poll()
        if rc is None or rc == 0 or rc < 0 or self.proc.args[1] == PROBE_EXE:
            return
        try:
            err = self.errors()[-4000:].decode("utf-8", "replace")
        except OSError:
            err = ""
        sys.stderr.write("\n--- %s (pid %d) ended by itself with exit code %d; its stderr:\n%s---\n"
                         % (os.path.basename(self.proc.args[1]), self.pid, rc, err))

    def kill(self):
        if self.proc.poll() is None:
            _kill_pid(self.pid)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self.session._untrack(self.pid)

    def close_log(self):
        for f in (self.out, self.err):
            f.close()
            try:
                os.unlink(f.name)
            except OSError:
                pass


class Probe:
    """The probe program, run once per call. Handles are ints; texts are str."""

    def __init__(self, session):
        self.session = session
        self.last_errors = b""  # stderr of the last probe run that failed

    def run(self, *args, timeout=30):
        """(exit code, stdout bytes) of one probe run."""
        prog = self.session.start(PROBE_EXE, *[str(a) for a in args])
        try:
            rc = prog.wait(timeout)
        except HarnessError:
            prog.kill()
            raise HarnessError("probe %s timed out" % " ".join(map(str, args)))
        out = prog.output()
        if rc not in (0, 1):
            self.last_errors = prog.errors()[-2000:]
        prog.close_log()
        return rc, out

    def lines(self, *args, timeout=30, check=True):
        rc, out = self.run(*args, timeout=timeout)
        if check and rc not in (0, 1):
            raise HarnessError("probe %s failed (%d): %r %r"
                               % (" ".join(map(str, args)), rc, out, self.last_errors))
        # Lines end at newlines only: texts read from the program may hold \x0b, \x1c or \x85.
        return [l.split("\t") for l in out.decode("utf-8", "replace").split("\n") if l]

    def find(self, cls, title="", pid=None):
        """Handles of the top-level windows of class CLS (title prefix TITLE, Windows pid)."""
        return [int(f[0], 16) for f in self.lines("find", cls, title)
                if pid is None or int(f[1]) == pid]

    def titles(self, cls, title=""):
        """{handle: caption} of the top-level windows of class CLS (title prefix TITLE)."""
        return {int(f[0], 16): (f[3] if len(f) > 3 else "") for f in self.lines("titles", cls, title)}

    def wait(self, cls, title="", timeout=60):
        """The first window of class CLS to appear within TIMEOUT s, or None."""
        rows = self.lines("wait", cls, title, int(timeout * 1000), timeout=timeout + 30)
        return int(rows[0][0], 16) if rows else None

    def children(self, hwnd, cls=""):
        """[(handle, control id, class, caption)] of the descendants of HWND."""
        args = ["children", hex(hwnd)] + ([cls] if cls else [])
        return [(int(f[0], 16), int(f[1]), f[2], f[3] if len(f) > 3 else "")
                for f in self.lines(*args)]

    def caption(self, hwnd):
        rc, out = self.run("caption", hex(hwnd))
        if rc == 1:
            raise HarnessError("no window 0x%x" % hwnd)
        if rc != 0:
            raise HarnessError("probe caption 0x%x failed (%d): %r %r"
                               % (hwnd, rc, out, self.last_errors))
        return out.decode("utf-8", "replace").rstrip("\n")

    def rect(self, hwnd):
        """{'window': (l, t, r, b), 'client': (l, t, r, b)} in screen coordinates."""
        return {f[0]: tuple(int(v) for v in f[1:5]) for f in self.lines("rect", hex(hwnd))}

    def info(self, hwnd):
        """class, pid, tid, visible, iconic, zoomed, enabled, style, exstyle, owner, parent,
        foreground, as strings ("1"/"0" for flags)."""
        return {f[0]: f[1] for f in self.lines("info", hex(hwnd))}

    def screen(self):
        """{'bits', 'planes', 'rastercaps', 'palette', 'width', 'height'} of the screen DC."""
        return {f[0]: int(f[1], 0) for f in self.lines("screen")}

    def post(self, hwnd, msg, wparam=0, lparam=0):
        return self.lines("post", hex(hwnd), msg, wparam, lparam)[0][0] == "1"

    def post_all(self, *messages):
        """Posts each (hwnd, msg, wparam, lparam) in turn from one probe run, so that they
        reach the target's queue back to back. True when every post succeeded."""
        args = []
        for hwnd, msg, wparam, lparam in messages:
            args += [hex(hwnd), msg, wparam, lparam]
        return all(f[0] == "1" for f in self.lines("post", *args))

    def send(self, hwnd, msg, wparam=0, lparam=0, timeout_ms=5000):
        """The result of SendMessage, or None on time-out."""
        v = self.lines("send", hex(hwnd), msg, wparam, lparam, timeout_ms)[0][0]
        return None if v == "timeout" else int(v)

    def command(self, hwnd, cmd_id, send=False):
        return self.lines("command", hex(hwnd), cmd_id, *(["send"] if send else []))[0][0]

    def close(self, hwnd):
        return self.post(hwnd, WM_CLOSE)

    def dde_poke(self, service, topic, item, *data):
        """Pokes each DATA (str, or bytes sent raw) as CF_TEXT. Returns (connected, [acked]).
        """
        args = []
        for d in data:
            args.append("hex:" + d.hex() if isinstance(d, (bytes, bytearray)) else d)
        rc, out = self.run("dde", service, topic, item, *args)
        connected, acks = False, []
        for f in (l.split("\t") for l in out.decode("utf-8", "replace").split("\n")):
            if f[0] == "connect":
                connected = f[1] == "1"
            elif f[0] == "poke" and len(f) > 3 and f[2] == "ack":
                acks.append(f[3] == "1")
        if rc == 2:
            raise HarnessError("probe dde: bad arguments %r" % (data,))
        return connected, acks

    def counts(self, hwnd):
        """What the process of HWND holds, counted inside it by the hook DLL: 'gdi' (its GDI
        objects, stock objects left out), 'gdi.<type>.<code>', 'windows', 'menus', 'committed'
        (committed private bytes), 'heap' (bytes in use in its heaps), 'private' and
        'workingset' (GetProcessMemoryInfo), 'guiresources.gdi|user' (GetGuiResources)."""
        rows = self.lines("counts", hex(hwnd))
        if not rows:
            raise HarnessError("probe counts 0x%x gave nothing" % hwnd)
        return {f[0]: int(f[1]) for f in rows if len(f) > 1}

    def clip_formats(self):
        return {int(f[0]): (f[1] if len(f) > 1 else "") for f in self.lines("clip", "formats")}

    def clip_empty(self):
        return self.run("clip", "empty")[0] == 0

    def clip_text(self):
        """The CF_TEXT bytes (in the clipboard's ANSI code page), or None."""
        rc, out = self.run("clip", "text")
        return out if rc == 0 else None

    def clip_dib(self):
        """The CF_DIB block's bytes, or None when there is none."""
        path = os.path.join(self.session.tmp, "clip.dib")
        rc, _ = self.run("clip", "dib", winpath(path))
        if rc != 0:
            return None
        with open(path, "rb") as f:
            return f.read()

    def listbox(self, hwnd):
        """{'count': n, 'sel': index or -1, 'top': index, 'items': [text], 'selected': [i]}."""
        res = {"items": [], "selected": []}
        for f in self.lines("listbox", hex(hwnd)):
            if f[0] == "item":
                res["items"].append(f[3] if len(f) > 3 else "")
                if f[2] == "1":
                    res["selected"].append(int(f[1]))
            else:
                res[f[0]] = int(f[1])
        return res

    def combo(self, hwnd):
        """{'count': n, 'sel': index or -1, 'items': [text]} of a combo box's list."""
        res = {"items": []}
        for f in self.lines("combo", hex(hwnd)):
            if f[0] == "item":
                res["items"].append(f[2] if len(f) > 2 else "")
            else:
                res[f[0]] = int(f[1])
        return res

    def settext(self, hwnd, text, timeout_ms=5000):
        """Sends WM_SETTEXT; False when the window did not answer within TIMEOUT_MS."""
        return self.lines("settext", hex(hwnd), text, timeout_ms,
                          timeout=timeout_ms / 1000 + 30, check=False) == [["1"]]

    def type(self, hwnd, text):
        """Selects an edit's text and posts one WM_CHAR per character of TEXT, back to back."""
        return self.lines("type", hex(hwnd), text)[0][0] == "1"

    def scroll(self, hwnd):
        """{'horz': {...}, 'vert': {...}} with pos, min, max, page and range (the largest
        position: max - page + 1, 0 without a bar) of the window's scroll bars."""
        # The hook answers from the window's own thread; a busy thread may miss one request.
        for attempt in range(3):
            res = {}
            for f in self.lines("scroll", hex(hwnd), timeout=40, check=False):
                if f and f[0] in ("horz", "vert") and len(f) >= 5:
                    pos, lo, hi, page = (int(v) for v in f[1:5])
                    res[f[0]] = {"pos": pos, "min": lo, "max": hi, "page": page,
                                 "range": max(hi - max(page, 1) + 1, 0) if page else hi - lo}
            if set(res) == {"horz", "vert"}:
                return res
            time.sleep(0.5)
        raise HarnessError("probe scroll: unexpected output for 0x%x" % hwnd)

    def gui(self, hwnd):
        """The input state of HWND's thread: capture, menuowner, active, focus (handles), flags,
        cursor (the current cursor) and classcursor (HWND's class cursor), as ints."""
        return {f[0]: int(f[1], 16) for f in self.lines("gui", hex(hwnd))}

    def move(self, hwnd, x, y, w, h):
        return self.run("move", hex(hwnd), x, y, w, h)[0] == 0

    def dpi_changed(self, hwnd, dpi, left, top, right, bottom):
        """Sends WM_DPICHANGED with its suggested rectangle, as for a move to a display of DPI."""
        return self.run("dpichanged", hex(hwnd), dpi, left, top, right, bottom)[0] == 0

    def foreground(self, hwnd):
        return self.lines("foreground", hex(hwnd))[0][0] == "1"

    def press(self, cls, ctrl_id, timeout=20):
        """Waits for a top-level window of class CLS with control CTRL_ID and clicks it (a posted
        BN_CLICKED), all inside one probe run; the window's handle, or None when none came."""
        rows = self.lines("press", cls, ctrl_id, int(timeout * 1000), timeout=timeout + 30)
        return int(rows[0][0], 16) if rows else None

    def menu(self, hwnd, system=False, updated=False):
        """The window's menu (or system menu) as a tree: [MenuItem], or None for no menu. UPDATED:
        the system menu after the window has brought each of its popups up to date."""
        rows = self.lines("menu", hex(hwnd), *(["sysinit"] if updated else ["sys"] if system else []),
                          timeout=40)
        if not rows or rows[0][0] != "menu":
            raise HarnessError("probe menu: unexpected output %r" % rows)
        if rows[0][1] == "0x0":
            return None
        root = []
        stack = [root]
        for f in rows[1:]:
            depth = int(f[0])
            item = MenuItem(f[1], int(f[2]), int(f[3], 16), int(f[4], 16),
                            _unescape(f[5]) if len(f) > 5 else "")
            del stack[depth + 1:]
            stack[depth].append(item)
            stack.append(item.items)
        return root


def _unescape(text):
    """A menu text as the hook DLL writes it: "\\t" for a tab, "\\\\" for a backslash."""
    return re.sub(r"\\(.)", lambda m: "\t" if m.group(1) == "t" else m.group(1), text)


class MenuItem:
    MF_GRAYED, MF_DISABLED, MF_CHECKED = 0x1, 0x2, 0x8

    def __init__(self, kind, ident, state, ftype, text):
        self.kind, self.id, self.state, self.type, self.text = kind, ident, state, ftype, text
        self.items = []

    @property
    def grayed(self):
        return bool(self.state & (self.MF_GRAYED | self.MF_DISABLED))

    @property
    def checked(self):
        return bool(self.state & self.MF_CHECKED)

    def __repr__(self):
        return "MenuItem(%s %d %r state=0x%x%s)" % (self.kind, self.id, self.text, self.state,
                                                     " %r" % self.items if self.items else "")


def flatten(items):
    """Every item of a menu tree, depth-first."""
    for it in items:
        yield it
        yield from flatten(it.items)


class Settings:
    """The program's settings file in the prefix's Windows directory."""

    def __init__(self, prefix, encoding="cp1252"):
        self.path = os.path.join(prefix, "drive_c", "windows", "Tovix.ini")
        self.encoding = encoding

    def exists(self):
        return os.path.exists(self.path)

    def remove(self):
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass

    def raw(self):
        with open(self.path, "rb") as f:
            return f.read()

    def read(self):
        """{section: {key: value}} with the file's spelling; {} when there is no file."""
        if not self.exists():
            return {}
        cp = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",),
                                       comment_prefixes=(";",), empty_lines_in_values=False)
        cp.optionxform = str
        cp.read_string(self.raw().decode(self.encoding, "replace"))
        return {s: dict(cp.items(s, raw=True)) for s in cp.sections()}

    def get(self, section, key, default=None):
        return self.read().get(section, {}).get(key, default)

    def write(self, data):
        """Writes {section: {key: value}} (or the text itself) as the whole file, CR-LF."""
        if isinstance(data, dict):
            text = "".join("[%s]\n" % s + "".join("%s=%s\n" % kv for kv in keys.items()) + "\n"
                           for s, keys in data.items())
        else:
            text = data
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        with open(self.path, "wb") as f:
            f.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode(self.encoding))


class Session:
    """An Xvfb display of DEPTH bits with a Wine prefix of that depth. The prefix (and its
    wineserver) is used by this session alone while it runs."""

    def __init__(self, depth=24, lang=None, prefix=None):
        self.depth, self.lang = depth, lang
        # Without PREFIX the session takes whichever prefix of its depth is free when it starts.
        self.prefix = os.path.abspath(prefix) if prefix else None
        self.programs = []
        self.xvfb = self.watchdog = self.lock = None
        self.tmp = None
        self.probe = Probe(self)
        self.settings = None

    def _take_prefix(self):
        """Locks this session's prefix for its use: the one it was given, else the first free
        one of the depth's PREFIXES_PER_DEPTH (waiting while all are in use)."""
        if self.prefix:
            self.lock = FileLock(self.prefix + ".use.lock", timeout=900)
            self.lock.__enter__()
            return
        pool = [os.path.join(WINE_DIR, "prefix-%d" % self.depth)] + \
            [os.path.join(WINE_DIR, "prefix-%d-%d" % (self.depth, i)) for i in range(2, PREFIXES_PER_DEPTH + 1)]
        deadline = time.monotonic() + 900
        while True:
            for prefix in pool:
                lock = FileLock(prefix + ".use.lock")
                if lock.try_enter():
                    self.prefix, self.lock = prefix, lock
                    return
            if time.monotonic() > deadline:
                raise HarnessError("no Wine prefix of depth %d came free" % self.depth)
            time.sleep(0.2)

    # -- life cycle
    def start(self, exe=None, *args, env=None, file_size_limit=None):
        """Starts EXE (a Linux path) with ARGS under Wine; without EXE, opens the session.
        FILE_SIZE_LIMIT: the program's writes fail as on a full disk past that many bytes."""
        if exe is not None:
            e = dict(self.env)
            if env:
                e.update(env)
            p = Program(self, exe, args, e, file_size_limit)
            self.programs.append(p)
            return p
        self._take_prefix()
        self.settings = Settings(self.prefix, "cp932" if self.lang and self.lang.startswith("ja") else "cp1252")
        try:
            ensure_prefix(self.prefix)
            self.tmp = tempfile.mkdtemp(prefix="tovix-e2e-")
            self.watchdog = Watchdog()
            self.watchdog.tell("prefix " + self.prefix)
            # A wineserver left from an earlier run would belong to another display.
            _run([WINESERVER, "-k"], base_env(self.prefix), 30)
            self.xvfb = Xvfb(self.depth)
            self.watchdog.tell("pid %d" % self.xvfb.pid)
            self.env = base_env(self.prefix, self.xvfb.display, self.lang)
            # The first Wine process brings up the wineserver and the virtual desktop.
            self.probe.run("find", "TovixNoSuchClass", timeout=120)
        except BaseException:
            self.close()
            raise
        return self

    def _track(self, pid):
        if self.watchdog:
            self.watchdog.tell("pid %d" % pid)

    def _untrack(self, pid):
        if self.watchdog:
            self.watchdog.tell("done %d" % pid)

    def end_programs(self):
        for p in self.programs:
            p.report_crash()
            p.kill()
            p.close_log()
        self.programs = []

    def close(self):
        self.end_programs()
        if self.xvfb is not None or self.watchdog is not None:
            env = base_env(self.prefix)
            _run([WINESERVER, "-k"], env, 30)
            _run([WINESERVER, "-w"], env, 30)
        if self.xvfb is not None:
            self.xvfb.stop()
            self.xvfb = None
        if self.watchdog is not None:
            self.watchdog.close()
            self.watchdog = None
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
        if self.lock is not None:
            self.lock.__exit__()
            self.lock = None

    def restart_wine(self, lang=None):
        """Ends every program and the wineserver, so that the next start uses LANG."""
        self.end_programs()
        _run([WINESERVER, "-k"], base_env(self.prefix), 30)
        _run([WINESERVER, "-w"], base_env(self.prefix), 30)
        self.lang = lang
        self.env = base_env(self.prefix, self.xvfb.display, lang)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    # -- helpers
    @property
    def display(self):
        return self.xvfb.display

    def start_tovix(self, *args, env=None):
        return self.start(TOVIX_EXE, *args, env=env)

    def xdotool(self, *args):
        """Runs xdotool on the session's display (real pointer and key events)."""
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["xdotool"] + [str(a) for a in args], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30, check=True)

    def screenshot(self, path):
        """Writes the X screen as a PNG to PATH: a copy of the server's screen memory, which is
        what a display of it shows (colormap included on an 8-bit screen)."""
        xwd = os.path.join(self.tmp, "screen.xwd")
        shutil.copyfile(self.xvfb.framebuffer(), xwd)
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["/usr/bin/convert", "xwd:" + xwd, "png:" + path], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
        return path


class TovixTestCase(unittest.TestCase):
    """Base of the end-to-end tests: one Session per class, settings file removed before each
    test, every program a test started ended after it."""

    DEPTH = 24
    LANG = None
    # False: the program starts with the floating toolbar off (ToolBar/Mode 0) unless the test's
    # settings file sets it; for tests that judge the top left of a window, where it would lie.
    TOOLBAR = True
    session = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session = Session(cls.DEPTH, cls.LANG).start()

    @classmethod
    def tearDownClass(cls):
        if cls.session:
            cls.session.close()
            cls.session = None
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self.probe = self.session.probe
        self.ini = self.session.settings
        self.ini.remove()
        self.addCleanup(self.session.end_programs)

    def start(self, exe, *args, env=None, file_size_limit=None):
        self._toolbar_setting()
        return self.session.start(exe, *args, env=env, file_size_limit=file_size_limit)

    def start_tovix(self, *args, env=None):
        self._toolbar_setting()
        return self.session.start_tovix(*args, env=env)

    def _toolbar_setting(self):
        if not self.TOOLBAR:
            data = self.ini.read()
            if "Mode" not in data.get("ToolBar", {}):
                data.setdefault("ToolBar", {})["Mode"] = "0"
                self.ini.write(data)

    def until(self, what, check, timeout=60, interval=0.25):
        """Polls CHECK until it gives a true value, which is returned; fails the test with WHAT
        when TIMEOUT s pass first."""
        deadline = time.monotonic() + timeout
        while True:
            value = check()
            if value or time.monotonic() > deadline:
                self.assertTrue(value, what)
                return value
            time.sleep(interval)

    def wait_window(self, cls, title="", timeout=60):
        """The first window of class CLS within TIMEOUT s; fails the test otherwise."""
        h = self.probe.wait(cls, title, timeout)
        if h is None:
            self.fail("no window of class %s appeared within %ss" % (cls, timeout))
        return h

    def wait_gone(self, hwnd, timeout=60):
        """Waits until HWND no longer exists; fails the test otherwise."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.probe.run("info", hex(hwnd))[0] == 1:
                return
            time.sleep(0.2)
        self.fail("window 0x%x still exists after %ss" % (hwnd, timeout))

    def screenshot(self, name):
        path = os.path.join(os.path.dirname(BUILD_DIR), "e2e-screens", name + ".png")
        return self.session.screenshot(path)

    def drag(self, files, points, ctrl=False, cancel=False, wide=False, hold=None):
        """Starts a real drag of FILES (Windows paths) along POINTS (screen coordinates) with
        the platform's DoDragDrop, dropped at the last point (CANCEL: given up there). HOLD: a
        Linux folder; at point N the drag waits there until the test calls hold_done(HOLD, N).
        Returns the drag source's Program."""
        args = (["-ctrl"] if ctrl else []) + (["-cancel"] if cancel else []) + (["-wide"] if wide else [])
        if hold:
            args += ["-hold", winpath(hold)]
        for x, y in points:
            args += ["-at", "%d,%d" % (x, y)]
        return self.start(DRAGSOURCE_EXE, *(args + ["--"] + list(files)))

    def hold_reached(self, hold, n, timeout=60):
        """Waits until a drag with HOLD stands at its point N."""
        self.until("drag at point %d" % n, lambda: os.path.exists(os.path.join(hold, "at%d" % n)), timeout)

    def hold_done(self, hold, n):
        with open(os.path.join(hold, "go%d" % n), "w"):
            pass

    def drag_done(self, prog, timeout=60):
        """The drag source's result once it has ended: {'result': int, 'effect': int}."""
        self.assertEqual(prog.wait(timeout), 0, prog.errors()[-2000:])
        return {k: int(v, 0) for k, v in (l.split() for l in prog.output().decode().split("\n") if l.strip())}


# ---- the run command without a display ------------------------------------------------------

def run_headless(files, shot, windows=None):
    """Starts tovix.exe on FILES in build/wine/run-prefix on a private Xvfb, waits for its main
    window and a picture window for each file (the notice window for those that fail), then
    until two screenshots in a row are the same (everything painted), writes the last to SHOT
    and ends the program. WINDOWS: a file that gets one line per window of the program, top
    first: class, caption, window and client rectangles (tab-separated). Returns an exit code."""
    session = Session(24, os.environ.get("LANG"), os.path.join(WINE_DIR, "run-prefix"))
    with session:
        prog = session.start_tovix(*[winpath(f) for f in files])
        probe = session.probe
        main = None
        deadline = time.monotonic() + 60
        while main is None and prog.running() and time.monotonic() < deadline:
            main = probe.wait("TOXMAINWIN", "", 2)
        names = [os.path.basename(f) for f in files]
        while main is not None and time.monotonic() < deadline:
            # A picture's window is captioned "name (WxHxD)", an archive's dialog "name".
            captions = [probe.caption(h) for h in probe.find("TovixSMWPic")]
            dialogs = [probe.caption(h) for h in probe.find("OXArcDlg")]
            if any(probe.info(h).get("visible") == "1" for h in probe.find("OXNoticeDlg")) or all(
                    any(c.startswith(n + " (") for c in captions) or n in dialogs for n in names):
                break
            time.sleep(0.2)
        # Whatever the wait saw, the screen is written: until two shots in a row are the same,
        # or for a few seconds more.
        last = None
        settle = time.monotonic() + 10
        while main is not None and (last is None or time.monotonic() < settle):
            session.screenshot(shot)
            with open(shot, "rb") as f:
                now = f.read()
            if now == last:
                break
            last = now
            time.sleep(0.3)
        if main is None:
            session.screenshot(shot)
        print(os.path.abspath(shot))
        if main is None:
            rc = prog.returncode
            sys.stderr.write("tovix: the main window did not appear (%s)\n" %
                             ("exit code %d" % rc if rc is not None else "still starting"))
            return 1
        if windows:
            with open(windows, "w", encoding="utf-8") as out:
                for cls in ("TovixSMWPic", "OXNoticeDlg", "TOXMAINWIN", "OXToolbar"):
                    for h in probe.find(cls):
                        r = probe.rect(h)
                        out.write("\t".join([cls, probe.caption(h)] + [str(v) for v in r["window"] + r["client"]]) + "\n")
        probe.close(main)
        try:
            rc = prog.wait(30)
        except HarnessError:
            sys.stderr.write("tovix: the program did not end after WM_CLOSE; killed\n")
            prog.kill()
            return 1
        return 0 if rc == 0 else rc


def main(argv):
    if argv[:1] == ["--watchdog"]:
        _watchdog_main()
        return 0
    if argv[:1] == ["prefix"] and len(argv) >= 2:
        ensure_prefix(argv[1], desktop="--no-desktop" not in argv)
        return 0
    if argv[:1] == ["fonts"] and len(argv) == 2:
        return user_prefix_fonts(argv[1])
    if argv[:1] == ["run"]:
        args, shot, windows = argv[1:], os.path.join(ROOT, "build", "screenshot.png"), None
        while args[:1] in (["--screenshot"], ["--windows"]):
            if args[0] == "--screenshot":
                shot = args[1]
            else:
                windows = args[1]
            args = args[2:]
        return run_headless(args, shot, windows)
    sys.stderr.write("usage: tovixe2e.py prefix PATH [--no-desktop] | fonts PREFIX"
                     " | run [--screenshot PNG] [--windows LIST] FILE...\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
