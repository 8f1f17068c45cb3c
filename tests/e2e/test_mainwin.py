"""The main window: an icon that never opens, its system menu following the pictures, command
routing to the active picture, Exit during a load, and what it writes at exit."""
# depths: 24
# timeout: 300
import importlib.util
import os
import time

import bmpfixture
import pictures
import tovixe2e as e2e


def small_icon_frames():
    """The 16 x 16 icon with each of the three small eye frames, as rows of (r, g, b): the
    pictures the program's resources are drawn from."""
    found = importlib.util.spec_from_file_location(
        "draw", os.path.join(e2e.ROOT, "src", "resources", "draw.py"))
    draw = importlib.util.module_from_spec(found)
    found.loader.exec_module(draw)
    base, _ = draw.icon_small()
    ex, ey = draw.SMALL_EYE_AT
    frames = []
    for eye in (draw.EYE_SMALL_OPEN, draw.EYE_SMALL_HALF, draw.EYE_SMALL_SHUT):
        pix = [row[:] for row in base]
        art = draw.art(eye, dict(draw.ART, **{".": draw.CYAN}))
        for y, row in enumerate(art):
            pix[ey + y][ex:ex + len(row)] = row
        frames.append([[draw.VGA[i] for i in row] for row in pix])
    return frames


def find_area(screen, rect, picture):
    """The top-left corner of PICTURE (rows of (r, g, b)) inside RECT of the screen, or None."""
    l, t, r, b = rect
    h, w = len(picture), len(picture[0])
    area = screen.area(l, t, r, b)
    for y in range(len(area) - h + 1):
        for x in range(len(area[0]) - w + 1):
            if all(area[y + j][x:x + w] == picture[j] for j in range(h)):
                return l + x, t + y
    return None

WM_SYSCOMMAND = 0x112
WM_COMMAND = 0x111
SC_RESTORE, SC_MAXIMIZE = 0xF120, 0xF030
from resource_ids import (CM_ASPECT, CM_CLOSEALL, CM_COPY, CM_EXIT, CM_FILECLOSE, CM_FILEOPEN, CM_FILESAVEAS,
                          CM_ABOUT, CM_HELPINDEX, CM_HELPONHELP, CM_ICONICALL, CM_MAGNIFICGRAYED,
                          CM_MODEDIFFUSION, CM_MODEOPTIMIZE, CM_MODESTANDARD, CM_REALSIZE, CM_RESTOREALL,
                          CM_SETTING, CM_ZOOMIN, CM_ZOOMOUT, IDC_NOTICE_LIST as NOTICE_LIST,
                          IDC_QUE_START as QUE_START, IDC_QUE_STEP as QUE_STEP)
from resource_ids import CM_OWNWINDOWFIRST as WINDOW_LIST_PLACEHOLDER  # "This": replaced when the popup opens

POPUPS = ["&File", "&Edit", "&View", "&Image", "&Document", "&Window", "&Help"]
POPUPS_J = ["ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "画像(&I)", "ﾄﾞｷｭﾒﾝﾄ(&D)", "ｳｨﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"]
# With no picture open: Open, Setting, Exit, the display modes, Iconic all, Restore all, help.
ENABLED_WITHOUT_PICTURES = {CM_FILEOPEN, CM_SETTING, CM_EXIT, CM_MODESTANDARD, CM_MODEDIFFUSION, CM_MODEOPTIMIZE,
                            CM_ICONICALL, CM_RESTOREALL, CM_HELPINDEX, CM_HELPONHELP, CM_ABOUT}


def program_part(sysmenu):
    """The items the program appended to the system menu: those after the last separator
    that follows the system's own items."""
    ids = [m.id for m in sysmenu]
    last_sep = max(i for i, m in enumerate(sysmenu) if m.kind == "sep")
    return sysmenu[last_sep + 1:] if 0xF060 in ids else sysmenu


class MainWindowCase(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "m%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)

    def picture(self, name, w=160, h=120):
        return e2e.winpath(bmpfixture.write_bmp24(os.path.join(self.dir, name), w, h))


    def poke(self, *names):
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName", *names)
        self.assertTrue(connected)
        self.assertEqual(acks, [True] * len(names))

    def pictures(self):
        return self.probe.find("TovixSMWPic")

    def open_and_wait(self, path):
        before = set(self.pictures())
        self.poke(path)
        new = self.until("a window for " + path, lambda: set(self.pictures()) - before)
        return new.pop()

    def sysmenu(self, main):
        return program_part(self.probe.menu(main, system=True))

    def exit_program(self, prog, main):
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def mirrored_picture_menu(self, main):
        return [m.kind for m in self.sysmenu(main)][3:5] == ["popup", "popup"]

    def check_picture_less_menu(self, menu, texts):
        self.assertEqual([m.text for m in menu], texts)
        kinds = [(m.kind, m.id, m.grayed) for m in menu]
        # Image and Document are grayed plain items without popups.
        self.assertEqual(kinds[3:5], [("item", 0, True), ("item", 0, True)])
        self.assertTrue(all(k == ("popup", -1, False) for k in kinds[:3] + kinds[5:]), kinds)
        items = [m for m in e2e.flatten(menu) if m.kind == "item" and m.id > 0]
        enabled = {m.id for m in items if not m.grayed} - {WINDOW_LIST_PLACEHOLDER}
        self.assertEqual(enabled, ENABLED_WITHOUT_PICTURES)
        magnific = [m for m in items if m.id == 65535]
        self.assertEqual(len(magnific), 1)
        self.assertTrue(magnific[0].grayed)
        return {m.id: m.text for m in items}


class MainWindow(MainWindowCase):
    def test_never_opens_and_the_system_menu_follows_the_pictures(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        for cmd in (SC_RESTORE, SC_MAXIMIZE):
            self.probe.post(main, WM_SYSCOMMAND, cmd)
        # The menu dump is answered after the posted commands were handled.
        self.check_picture_less_menu(self.sysmenu(main), POPUPS)
        info = self.probe.info(main)
        self.assertEqual((info["iconic"], info["zoomed"]), ("1", "0"))
        # The icon lies where the platform puts minimised windows, the bottom left of the work
        # area here (no taskbar), not at 0,0 over the captions of the pictures.
        work = [tuple(int(v) for v in r[1:]) for r in self.probe.lines("metrics")
                if r[0] == "workarea"][0]
        left, top, right, bottom = self.probe.rect(main)["window"]
        self.assertEqual((left, bottom), (work[0], work[3]))
        # Its caption shows the 16 x 16 icon drawn for that size, the whole eye in it.
        frames = small_icon_frames()
        self.until("the small icon with its eye on the caption",
                   lambda: any(find_area(pictures.Screen(self.screenshot("main-icon"),
                                                         self.session.tmp),
                                         (left, top, right, bottom), f) for f in frames))

        # A picture window: its menu is mirrored, with Image and Document as popups.
        pic_a = self.open_and_wait(self.picture("a.bmp"))
        self.until("picture menu mirrored", lambda: self.mirrored_picture_menu(main))
        menu = self.sysmenu(main)
        self.assertEqual([(m.kind, m.text) for m in menu], [("popup", t) for t in POPUPS])
        enabled = {m.id for m in e2e.flatten(menu) if m.kind == "item" and not m.grayed}
        self.assertTrue({CM_FILECLOSE, CM_FILESAVEAS, CM_CLOSEALL, CM_COPY, CM_REALSIZE, CM_ZOOMIN, CM_ZOOMOUT} <= enabled)

        # Commands chosen there act on the active picture window.
        pic_b = self.open_and_wait(self.picture("b.bmp"))
        self.until("b active", lambda: self.probe.info(pic_b)["foreground"] == "1")
        cases = [(pic_b, CM_ZOOMIN, "b.bmp (160x120x24)x1.5", "a.bmp (160x120x24)"),
                 (pic_a, CM_ZOOMIN, "b.bmp (160x120x24)x1.5", "a.bmp (160x120x24)x1.5"),
                 (pic_a, CM_REALSIZE, "b.bmp (160x120x24)x1.5", "a.bmp (160x120x24)")]
        for active, cmd, want_b, want_a in cases:
            self.probe.foreground(active)
            self.until("0x%x active" % active, lambda: self.probe.info(active)["foreground"] == "1")
            # The menu owner changes when the activation has reached the main window.
            self.sysmenu(main)
            self.probe.command(main, cmd)
            self.until("captions after %d" % cmd,
                       lambda: (self.probe.caption(pic_b), self.probe.caption(pic_a)) == (want_b, want_a))

        # Close goes to the active picture; with the last one gone the short menu is back.
        self.probe.command(main, CM_FILECLOSE)
        self.wait_gone(pic_a)
        self.assertEqual(self.pictures(), [pic_b])
        self.probe.foreground(pic_b)
        self.until("b active", lambda: self.probe.info(pic_b)["foreground"] == "1")
        self.sysmenu(main)
        self.probe.command(main, CM_FILECLOSE)
        self.wait_gone(pic_b)
        self.until("short menu again", lambda: not self.mirrored_picture_menu(main))
        self.check_picture_less_menu(self.sysmenu(main), POPUPS)
        self.exit_program(prog, main)

    def test_with_the_icon_parked_off_screen_a_restore_shows_the_menu_at_the_mouse(self):
        # Where a taskbar takes the place of icons, minimised windows are parked off the screen
        # and a click on the taskbar button asks to restore: the main window, which never opens,
        # shows its menu there instead. With the icon on the screen nothing of that happens.
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        pic = self.open_and_wait(self.picture("a.bmp"))
        self.until("picture menu mirrored", lambda: self.mirrored_picture_menu(main))

        def popups():
            return [h for h in self.probe.find("#32768") if self.probe.info(h).get("visible") == "1"]

        self.probe.post(main, WM_SYSCOMMAND, SC_RESTORE)
        self.sysmenu(main)  # answered after the posted command
        self.assertEqual(popups(), [])

        left, top, right, bottom = self.probe.rect(main)["window"]
        self.assertTrue(self.probe.move(main, -32000, -32000, right - left, bottom - top))
        self.session.xdotool("mousemove", 300, 200)
        self.probe.post(main, WM_SYSCOMMAND, SC_RESTORE)
        popup = self.until("the menu at the mouse", popups)[0]
        self.assertEqual([(m.kind, m.text) for m in program_part(self.probe.menu(popup))],
                         [("popup", t) for t in POPUPS])
        pl, pt_, pr, pb = self.probe.rect(popup)["window"]
        self.assertEqual((pl, pt_), (300, 200))
        shot = pictures.Screen(self.screenshot("main-menu-at-mouse"), self.session.tmp)
        self.assertGreater(len({shot.pixel(x, y) for x in range(pl, pr, 3) for y in range(pt_, pb, 3)}), 2,
                           "the popup is drawn")
        # Escape closes it, and the window stays an icon.
        self.session.xdotool("key", "Escape")
        self.until("popup closed", lambda: not popups())
        info = self.probe.info(main)
        self.assertEqual(info["iconic"], "1")
        self.assertTrue(self.probe.move(main, left, top, right - left, bottom - top))
        self.probe.command(main, CM_FILECLOSE)
        self.wait_gone(pic)
        self.exit_program(prog, main)

    def test_an_empty_poke_is_not_taken_and_opens_nothing(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        # A zero byte alone, and a name of nothing but the open-all mark: neither names a file,
        # so neither is acknowledged, and no catalog of the current folder opens.
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName", b"\0", b"\t@\0")
        self.assertTrue(connected)
        self.assertEqual(acks, [False, False])
        # Pokes are handled in order: once the picture is up, the two before it were too.
        pic = self.open_and_wait(self.picture("after.bmp"))
        self.assertEqual(self.probe.caption(pic), "after.bmp (160x120x24)")
        self.assertEqual(len(self.probe.find("TovixFile")), 1)  # the picture's own, no catalog
        self.assertEqual(self.probe.find("OXCtlgProgWin"), [])
        self.exit_program(prog, main)

    def test_exit_while_loading_does_nothing(self):
        big = self.picture("big.bmp", 4000, 3000)
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        queue = self.wait_window("TovixQueue")
        # A stopped queue keeps the name; Step then opens it inside its command, and the Exit
        # posted right behind it arrives while that load runs.
        self.probe.command(queue, QUE_START)
        self.poke(big)
        self.until("queue shown", lambda: self.probe.info(queue)["visible"] == "1")
        self.assertTrue(self.probe.post_all((queue, WM_COMMAND, QUE_STEP, 0),
                                            (main, WM_COMMAND, CM_EXIT, 0)))
        pic = self.wait_window("TovixSMWPic", timeout=60)
        self.assertEqual(self.probe.caption(pic), "big.bmp (4000x3000x24)")
        # A round trip through the main window: everything posted before has been handled.
        self.sysmenu(main)
        self.assertTrue(prog.running())
        self.assertEqual(self.probe.find("TOXMAINWIN"), [main])
        self.exit_program(prog, main)

    def test_settings_written_at_exit(self):
        # Each run changes the display mode; the one in force at exit is written.
        for cmd, mode in ((CM_MODEOPTIMIZE, "2"), (CM_MODEDIFFUSION, "1"), (CM_MODESTANDARD, "0")):
            prog = self.start_tovix()
            main = self.wait_window("TOXMAINWIN")
            self.probe.command(main, cmd)
            self.exit_program(prog, main)
            self.assertEqual(self.ini.get("Display", "Mode"), mode, cmd)

        # Recent files, the most recently closed first (b is closed by Exit, after a), and the
        # notice window's place.
        a, b = self.picture("a.bmp"), self.picture("b.bmp")
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        pic_a = self.open_and_wait(a)
        self.open_and_wait(b)
        self.probe.close(pic_a)
        self.wait_gone(pic_a)
        # Neither a missing file nor one that is found but fails to load becomes a recent file.
        broken = os.path.join(self.dir, "broken.bmp")
        with open(os.path.join(self.dir, "b.bmp"), "rb") as f:
            data = bytearray(f.read())
        data[30:34] = (9).to_bytes(4, "little")  # a compression no reader knows
        with open(broken, "wb") as f:
            f.write(data)
        self.poke(os.path.join(e2e.winpath(self.dir), "missing.bmp"))
        self.poke(e2e.winpath(broken))
        notice = self.wait_window("OXNoticeDlg")
        box = [c[0] for c in self.probe.children(notice) if c[1] == NOTICE_LIST][0]
        lines = self.until("two notice lines", lambda: (lambda l: l if len(l) == 2 else None)(
            self.probe.listbox(box)["items"]))
        self.assertIn(":broken.bmp (", lines[1])
        self.assertTrue(self.probe.move(notice, 321, 234, 300, 180))
        self.until("notice moved", lambda: self.probe.rect(notice)["window"] == (321, 234, 621, 414))
        self.exit_program(prog, main)
        ini = self.ini.read()
        self.assertEqual([ini["History"].get(k) for k in ("00", "01")], [b, a])
        self.assertNotIn("02", ini["History"])
        self.assertEqual([ini["Notice"][k] for k in ("X", "Y", "W", "H")], ["321", "234", "300", "180"])
        self.assertEqual(ini["Display"]["Mode"], "0")


class JapaneseMainWindow(MainWindowCase):
    LANG = "ja_JP.UTF-8"

    def test_japanese_menus(self):
        self.ini.write({"Resource": {"Japanese": "1"}})
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        texts = self.check_picture_less_menu(self.sysmenu(main), POPUPS_J)
        self.assertEqual((texts[CM_MAGNIFICGRAYED], texts[CM_ASPECT], texts[CM_EXIT]),
                         ("倍率設定", "アスペクト比変更", "終了(&x)\tAlt+X"))
        pic = self.open_and_wait(self.picture("a.bmp"))
        self.until("picture menu mirrored", lambda: self.mirrored_picture_menu(main))
        menu = self.sysmenu(main)
        self.assertEqual([m.text for m in menu], POPUPS_J)
        view = menu[2].items
        self.assertIn(("popup", "倍率設定"), [(m.kind, m.text) for m in view])
        self.exit_program(prog, main)


if __name__ == "__main__":
    import unittest
    unittest.main()
