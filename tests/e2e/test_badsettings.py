"""A settings file full of garbage: binary bytes, numbers past every range, negative numbers,
overlong lines, lines without '=' or ']', and every key the program reads set to a value it never
writes. The program starts as on its defaults, its windows on the screen, and leaves the user's
lines as they were."""
# depths: 24
# timeout: 300
import os

import pictures as pic
import tovixe2e as e2e
from test_toolbar import ToolbarCase

RED = (200, 30, 30)

# Every section and key the program reads.
KEYS = {
    "Display": ["Mode", "MenuBar", "Update", "Redraw"],
    "ToolBar": ["Mode", "Type", "PulldownDelay", "apos", "rpos", "aorigin", "rorigin"],
    "MenuBar": ["Mode"],
    "DragAndDrop": ["Concate", "Archive", "RisetoFGonDD"],
    "Browser": ["DocList", "OpenAll", "HideInactiveDoc", "Column", "FontName", "FontSize", "FontStyle"],
    "Resource": ["Japanese"],
    "Dialog": ["UseCtl3d"],
    "Document": ["Extension", "Editor"],
    "Catalog": ["ThumbnailColor", "FontName", "FontSize", "FontStyle", "PreviewX", "PreviewY"],
    "Notice": ["X", "Y", "W", "H", "Iconic"],
    "Que": ["TopMost", "X", "Y", "W", "H", "Iconic"],
    "History": ["LastDir"] + ["%02d" % i for i in range(10)],
}
# Values no version of the program writes, taken in turn.
BAD = [b"junk", b"99999999999999999999999", b"-99999999999", b"-1", b"\x01\x02\xfe\xff\x7f",
       b"x" * 3000, b"", b"-", b"+5", b"\x80\x81\x82\x83"]
# The keys the program writes itself at its end: the recent-file list is written whole (the
# picture's name first, what was read up to the first gap after it, the rest deleted).
WRITTEN = {("Display", "Mode"), ("ToolBar", "apos"), ("ToolBar", "rpos"), ("ToolBar", "aorigin"),
           ("ToolBar", "rorigin"), *(("History", "%02d" % i) for i in range(10)), ("Notice", "X"), ("Notice", "Y"), ("Notice", "W"),
           ("Notice", "H"), ("Notice", "Iconic"), ("Que", "X"), ("Que", "Y"), ("Que", "W"), ("Que", "H"),
           ("Que", "Iconic")}


def garbage_file():
    """The file's bytes and its lines, each with the (section, key) it sets or None."""
    lines = [(b"\x01\x02\xff\x00 binary before any section", None), (b"[Display", None), (b"Mode", None),
             (b"=no key", None), (b"y" * 70000, None)]
    i = 0
    for section, keys in KEYS.items():
        lines.append((b"[" + section.encode() + b"]", None))
        for key in keys:
            lines.append((key.encode() + b"=" + BAD[i % len(BAD)], (section, key)))
            i += 1
        lines.append((b"\x90\x91 no equals \x92" * 8, None))
    return b"".join(l + b"\r\n" for l, _ in lines), lines


class GarbageSettings(ToolbarCase):

    def start_on(self, data, shot):
        """Starts the program on the settings file DATA with a picture; checks that it comes up
        on the defaults, drawn; ends it."""
        os.makedirs(os.path.dirname(self.ini.path), exist_ok=True)
        with open(self.ini.path, "wb") as f:
            f.write(data)
        pic.write_bmp(self.path("a.bmp"), 200, 150, 24, [[RED] * 200] * 150)
        prog = self.start_tovix(e2e.winpath(self.path("a.bmp")))
        self.wait_window("TOXMAINWIN")
        win = self.windows(["a.bmp"])["a.bmp"][0]
        # The defaults: the toolbar follows the active picture and lies across, no menu bar on a
        # picture window that is not maximised, the picture drawn.
        bar = self.wait_toolbar(win)
        client = self.probe.rect(bar)["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (224, 24))
        self.assertIsNone(self.probe.menu(win))
        screen = self.check_buttons(bar, shot)
        l, t, r, b = self.probe.rect(win)["client"]
        self.assertEqual(screen.area(l + 10, t + 10, r - 10, t + 40), [[RED] * (r - l - 20)] * 30)
        # The notice window, at its garbage place, comes up whole inside the screen.
        self.assertEqual(self.start_tovix(e2e.winpath(self.path("missing.bmp"))).wait(60), 0)
        notice = self.wait_window("OXNoticeDlg")
        nl, nt, nr, nb = self.probe.rect(notice)["window"]
        self.assertTrue(0 <= nl < nr <= 1024 and 0 <= nt < nb <= 768, (nl, nt, nr, nb))
        self.assertEqual(self.probe.info(notice)["visible"], "1")
        self.exit(prog)
        self.session.end_programs()

    def test_garbage_in_every_key_starts_on_the_defaults_and_the_users_lines_stay(self):
        data, lines = garbage_file()
        self.start_on(data, "garbage-settings")

        # The user's lines are all still there, in their order; only keys the program writes
        # itself have another value. (The system's profile functions keep a line only up to a
        # NUL byte in it.)
        after = self.ini.raw().split(b"\r\n")
        kept = [l.split(b"\0")[0] for l, key in lines if key not in WRITTEN]
        at = 0
        for line in kept:
            with self.subTest(line=line[:40]):
                self.assertIn(line, after[at:])
                at = after.index(line, at) + 1
        display = after.index(b"[Display]")
        self.assertEqual(after[display + 1], b"Mode=0")
        self.assertIn(b"rorigin=0", after[after.index(b"[ToolBar]"):])

    def test_garbage_that_starts_like_a_wide_text_file_starts_on_the_defaults_twice(self):
        # Two bytes FF FE at the start make the system read the file as UTF-16: every line is
        # garbage then, and what the program writes at its end is added in UTF-16 after the
        # user's bytes. The next start reads those and the garbage alike.
        data = b"\xff\xfe" + garbage_file()[0]
        self.start_on(data, "garbage-settings-wide")
        self.assertTrue(self.ini.raw().startswith(data.rstrip(b"\r\n")))
        kept = self.ini.raw()
        self.start_on(kept, "garbage-settings-wide-again")


if __name__ == "__main__":
    import unittest
    unittest.main()
