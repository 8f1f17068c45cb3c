"""The picture menu's popups brought up to date as they open: the recent files, Clear clipboard
by what the clipboard holds, the display mode and the magnification marks."""
# depths: 24
# timeout: 300
import bmpfixture
import picturetests
import tovixe2e as e2e
from resource_ids import (CM_CLEARCLIPBOARD, CM_COPY, CM_FILEOPEN, CM_MODEDIFFUSION, CM_MODEOPTIMIZE,
                          CM_MODESTANDARD, CM_REALSIZE, CM_RECENTFIRST, CM_ZOOM_X05, CM_ZOOM_X80, CM_ZOOMBASE,
                          CM_ZOOMIN, CM_ZOOMOUT, CM_ZOOM_X025, CM_ZOOM_X0125)

MAGNIFIC = [513, 514, 515, 516, 518, 520, 522, 524, 528, CM_ZOOM_X025, CM_ZOOM_X0125]


class Popups(picturetests.PictureCase):
    DEPTH = 24

    def items(self, main):
        """Every item of the picture menu as the program sets it when its popups open, by id."""
        return {m.id: m for m in e2e.flatten(self.probe.menu(main, updated=True)) if m.kind == "item"}

    def test_popups_show_what_holds_when_they_open(self):
        for n in ("p.bmp", "x.bmp", "y.bmp"):
            bmpfixture.write_bmp24(self.path(n), 120, 90)
        x, y = e2e.winpath(self.path("x.bmp")), e2e.winpath(self.path("y.bmp"))
        self.ini.write({"History": {"00": x, "01": y}})
        prog, wins = self.open("p.bmp")
        pic = wins["p.bmp"]
        main = self.probe.find("TOXMAINWIN")[0]
        self.until("the picture's menu on the main icon", lambda: CM_ZOOM_X05 in self.items(main))

        # File: the recent files end the popup, in the order of their slots.
        menu = self.probe.menu(main, updated=True)
        file_items = next(m.items for m in menu if m.kind == "popup" and m.items[0].id == CM_FILEOPEN)
        self.assertEqual([(m.id, m.text) for m in file_items[-3:]],
                         [(0, ""), (CM_RECENTFIRST, x), (CM_RECENTFIRST + 1, y)])

        # Edit: Clear clipboard is there while the clipboard holds a picture, and empties it.
        self.probe.command(pic, CM_CLEARCLIPBOARD, send=True)
        self.assertTrue(self.probe.clip_empty())
        self.assertTrue(self.items(main)[CM_CLEARCLIPBOARD].grayed)
        self.probe.command(pic, CM_COPY, send=True)
        self.assertFalse(self.items(main)[CM_CLEARCLIPBOARD].grayed)
        self.probe.command(main, CM_CLEARCLIPBOARD)
        self.until("clipboard emptied", self.probe.clip_empty)
        self.assertTrue(self.items(main)[CM_CLEARCLIPBOARD].grayed)

        # View: the display mode in force carries the mark.
        modes = (CM_MODESTANDARD, CM_MODEDIFFUSION, CM_MODEOPTIMIZE)
        for cmd in (CM_MODEOPTIMIZE, CM_MODEDIFFUSION, CM_MODESTANDARD):
            with self.subTest(mode=cmd):
                self.probe.command(pic, cmd, send=True)
                items = self.items(main)
                self.assertEqual([m for m in modes if items[m].checked], [cmd])

        # Magnific: the item of the magnification in force, none at one the popup lacks.
        steps = [(None, 514, ""), (CM_ZOOMIN, 515, "x1.5"), (CM_ZOOMIN, 516, "x2"),
                 (CM_ZOOMBASE + 7, None, "x3.5"), (CM_ZOOM_X80, 528, "x8"), (CM_ZOOMOUT, None, "x7.5"),
                 (CM_REALSIZE, 514, ""), (CM_ZOOMOUT, 513, "x0.5"), (CM_ZOOMOUT, CM_ZOOM_X025, "x0.25"),
                 (CM_ZOOMOUT, CM_ZOOM_X0125, "x0.125"), (CM_ZOOMOUT, CM_ZOOM_X0125, "x0.125"),
                 (CM_ZOOM_X025, CM_ZOOM_X025, "x0.25"), (CM_ZOOMIN, 513, "x0.5"),
                 (CM_ZOOM_X0125, CM_ZOOM_X0125, "x0.125"), (CM_REALSIZE, 514, "")]
        for cmd, marked, zoom in steps:
            with self.subTest(command=cmd, zoom=zoom):
                if cmd:
                    self.probe.command(pic, cmd, send=True)
                self.assertEqual(self.probe.caption(pic), "p.bmp (120x90x24)" + zoom)
                items = self.items(main)
                self.assertEqual([i for i in MAGNIFIC if items[i].checked], [marked] if marked else [])

        # Choosing a recent file opens it.
        self.probe.command(main, CM_RECENTFIRST)
        self.windows(["x.bmp"])
        self.exit(prog)


if __name__ == "__main__":
    import unittest
    unittest.main()
