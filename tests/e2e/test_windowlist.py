"""The Window popup's list of open pictures and the picture's own windows, choosing from them,
Ctrl+Tab and Ctrl+Shift+Tab, the toolbar's close list, Iconic all and Restore all, judged by
what the screen shows."""
# depths: 24
# timeout: 400
import pictures as pic
import picturetests
import tovixe2e as e2e
from resource_ids import (CM_AUTORESIZE, CM_CLOSELISTFIRST, CM_DOCFIRST, CM_ICONICALL, CM_OWNWINDOWFIRST,
                          CM_OWNWINDOWLAST, CM_RESTOREALL, CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST)

WM_SYSCOMMAND = 0x112
SC_MAXIMIZE = 0xF030
WS_EX_APPWINDOW = 0x40000
COLOURS = {"a.bmp": (200, 30, 30), "b.bmp": (30, 200, 30), "c.bmp": (30, 30, 200)}
W, H = 120, 90


class WindowList(picturetests.PictureCase):
    DEPTH = 24
    PREFIX = "w"

    def open_pictures(self):
        """a, b and c, each of one colour, opened in that order (c on top); the program's main
        window and {name: picture window}."""
        for name, colour in COLOURS.items():
            pic.write_bmp(self.path(name), W, H, 24, [[colour] * W] * H)
        with open(self.path("c.txt"), "wb") as f:
            f.write(b"the document beside c\r\n")
        names = sorted(COLOURS)
        prog, wins = self.open(*names)
        self.addCleanup(self.exit, prog)
        self.paths = {n: e2e.winpath(self.path(n)) for n in names}
        self.until("opened in order", lambda: self.stack(wins) == ["c.bmp", "b.bmp", "a.bmp"])
        return self.probe.find("TOXMAINWIN")[0], wins

    def stack(self, wins):
        """The picture windows' names, top of the Z order first."""
        names = {h: n for n, h in wins.items()}
        return [names[h] for h in self.probe.find("TovixSMWPic") if h in names]

    def active(self, wins):
        """The name of the active picture window, or None."""
        active = self.probe.gui(next(iter(wins.values())))["active"]
        return next((n for n, h in wins.items() if h == active), None)

    def window_popup(self, main):
        """The Window popup as the program fills it when it opens (the main icon's system menu
        mirrors the active picture's menu)."""
        for m in self.probe.menu(main, updated=True):
            if m.kind == "popup" and m.items and m.items[0].id == CM_AUTORESIZE:
                return m.items
        self.fail("no Window popup")

    def listed(self, items, first, last):
        return [(m.id, m.text) for m in items if first <= m.id <= last]

    def shared_point(self, wins):
        """A screen point inside the client area of every picture window."""
        rects = [self.probe.rect(h)["client"] for h in wins.values()]
        l, t = max(r[0] for r in rects), max(r[1] for r in rects)
        r, b = min(r[2] for r in rects), min(r[3] for r in rects)
        self.assertTrue(l < r and t < b, "the cascade overlaps the pictures")
        return (l + r) // 2, (t + b) // 2

    def shown_at(self, point, name):
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        return screen.pixel(*point)

    def expect_front(self, wins, point, order, shot):
        """ORDER is the stack of pictures; its first is active and shows at POINT."""
        self.until("stack %s" % order, lambda: self.stack(wins) == order)
        self.until("%s active" % order[0], lambda: self.active(wins) == order[0])
        self.until("%s on the screen" % order[0], lambda: self.shown_at(point, shot) == COLOURS[order[0]])

    def test_window_popup_lists_the_pictures_and_brings_the_chosen_one_forward(self):
        main, wins = self.open_pictures()
        point = self.shared_point(wins)
        for h in wins.values():
            self.assertTrue(int(self.probe.info(h)["exstyle"], 16) & WS_EX_APPWINDOW, "a taskbar button each")
        items = self.window_popup(main)
        # The topmost picture first, ids counted from the one nearest the main window; the
        # list ends the popup.
        listed = self.listed(items, CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST)
        self.assertEqual(listed, [(CM_WINDOWLISTFIRST + 2, self.paths["c.bmp"]),
                                  (CM_WINDOWLISTFIRST + 1, self.paths["b.bmp"]),
                                  (CM_WINDOWLISTFIRST, self.paths["a.bmp"])])
        self.assertEqual([(m.id, m.text) for m in items[-3:]], listed)
        self.assertEqual(items[-4].kind, "sep")
        # "This" became the active picture's own window.
        self.assertEqual(self.listed(items, CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST),
                         [(CM_OWNWINDOWFIRST, "c.bmp (%dx%dx24)" % (W, H))])
        # With c's document open: its windows in the order they were made, the one made last
        # at the first id; the list of pictures is the same.
        self.probe.command(wins["c.bmp"], CM_DOCFIRST)
        doc = self.wait_window("TovixSMWDoc")
        self.until("the document active", lambda: self.probe.gui(doc)["active"] == doc)
        items = self.window_popup(main)
        self.assertEqual(self.listed(items, CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST),
                         [(CM_OWNWINDOWFIRST + 1, "c.bmp (%dx%dx24)" % (W, H)),
                          (CM_OWNWINDOWFIRST, self.probe.caption(doc))])
        self.assertEqual(self.listed(items, CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST), listed)
        own = self.listed(items, CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST)
        self.probe.command(main, CM_OWNWINDOWFIRST + 1)
        self.expect_front(wins, point, ["c.bmp", "b.bmp", "a.bmp"], "windowlist-own")
        # The order they were made in, whichever is in front.
        self.assertEqual(self.listed(self.window_popup(main), CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST), own)

        self.probe.command(main, CM_WINDOWLISTFIRST)  # a.bmp
        self.expect_front(wins, point, ["a.bmp", "c.bmp", "b.bmp"], "windowlist-a")
        items = self.window_popup(main)
        self.assertEqual([t for _, t in self.listed(items, CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST)],
                         [self.paths[n] for n in ("a.bmp", "c.bmp", "b.bmp")])
        self.assertEqual(self.listed(items, CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST),
                         [(CM_OWNWINDOWFIRST, "a.bmp (%dx%dx24)" % (W, H))])
        # A picture the user activates himself moves up the list too.
        self.probe.foreground(wins["b.bmp"])
        self.expect_front(wins, point, ["b.bmp", "a.bmp", "c.bmp"], "windowlist-b")
        self.assertEqual([t for _, t in self.listed(self.window_popup(main), CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST)],
                         [self.paths[n] for n in ("b.bmp", "a.bmp", "c.bmp")])

        # The toolbar's close list counts the same way: entry 1 is a.bmp now.
        self.probe.command(main, CM_CLOSELISTFIRST + 1)
        self.wait_gone(wins.pop("a.bmp"))
        self.expect_front(wins, point, ["b.bmp", "c.bmp"], "windowlist-closed")

    def test_ctrl_tab_cycles_through_the_pictures_and_ctrl_shift_tab_goes_back(self):
        main, wins = self.open_pictures()
        point = self.shared_point(wins)
        # Activated by the user, a.bmp is the first of the cycle.
        self.probe.foreground(wins["a.bmp"])
        self.expect_front(wins, point, ["a.bmp", "c.bmp", "b.bmp"], "ctrltab-start")
        steps = [("ctrl+Tab", ["c.bmp", "b.bmp", "a.bmp"]), ("ctrl+Tab", ["b.bmp", "a.bmp", "c.bmp"]),
                 ("ctrl+Tab", ["a.bmp", "c.bmp", "b.bmp"]), ("ctrl+shift+Tab", ["b.bmp", "a.bmp", "c.bmp"]),
                 ("ctrl+shift+Tab", ["c.bmp", "b.bmp", "a.bmp"])]
        for n, (keys, order) in enumerate(steps):
            with self.subTest(step=n, keys=keys):
                self.session.xdotool("key", keys)
                self.expect_front(wins, point, order, "ctrltab-%d" % n)

    def test_iconic_all_and_restore_all_on_the_screen(self):
        main, wins = self.open_pictures()
        normal = {n: self.probe.rect(h)["window"] for n, h in wins.items()}
        self.probe.post(wins["b.bmp"], WM_SYSCOMMAND, SC_MAXIMIZE)
        self.until("b.bmp maximised", lambda: self.probe.info(wins["b.bmp"])["zoomed"] == "1")
        self.probe.command(main, CM_ICONICALL)
        self.until("all minimised", lambda: all(self.probe.info(h)["iconic"] == "1" for h in wins.values()))
        screen = pic.Screen(self.screenshot("iconic-all"), self.session.tmp)
        left, top = min(r[0] for r in normal.values()), min(r[1] for r in normal.values())
        right, bottom = max(r[2] for r in normal.values()), max(r[3] for r in normal.values())
        shown = {screen.pixel(x, y) for x in range(left, right, 6) for y in range(top, bottom, 6)}
        self.assertFalse(shown & set(COLOURS.values()), "no picture left on the screen")

        self.probe.command(main, CM_RESTOREALL)
        self.until("all restored", lambda: all(self.probe.info(h)["iconic"] == "0" and
                                               self.probe.info(h)["zoomed"] == "0" for h in wins.values()))
        self.until("back in place", lambda: {n: self.probe.rect(h)["window"] for n, h in wins.items()} == normal)
        # Each picture shows where no window above it covers it.
        screen = pic.Screen(self.screenshot("restore-all"), self.session.tmp)
        above = [self.probe.rect(h)["window"] for h in self.probe.find("OXToolbar")]  # on top of all
        for name in self.stack(wins):
            l, t, r, b = self.probe.rect(wins[name])["client"]
            free = [(x, y) for x in range(l, r, 3) for y in range(t, b, 3)
                    if not any(a[0] <= x < a[2] and a[1] <= y < a[3] for a in above)]
            self.assertTrue(free, name)
            self.assertEqual({screen.pixel(x, y) for x, y in free}, {COLOURS[name]}, name)
            above.append(self.probe.rect(wins[name])["window"])


if __name__ == "__main__":
    import unittest
    unittest.main()
