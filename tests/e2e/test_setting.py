"""The setting dialog, the about box and the help: the dialog's pages by their combo box, its texts
in both languages and the defaults it shows, the values it checks before it stores them, Cancel
leaving the settings file as it was, the page shown last, a changed menu mode reaching the open
pictures at once; the about box's plug-ins and display line; the help window on the page each
request asks for, and one message when there is no help file."""
# depths: 24 8
# timeout: 900
import os
import shutil
import sys

import browsertests as bt
import pictures as pic
import picturetests
import plugintests
import tovixe2e as e2e

from resource_ids import (CM_ABOUT, CM_CONCATE, CM_DOCFIRST, CM_EXIT, CM_HELPINDEX, CM_HELPONHELP, CM_SETTING,
                          IDC_ABOUT_DISPLAY, IDC_ABOUT_OK, IDC_ABOUT_PLUGINS, IDC_CONCAT_HELP,
                          IDC_SET_CANCEL, IDC_SET_DELAY, IDC_SET_HELP, IDC_SET_OK, IDC_SET_PAGE)

BM_GETCHECK, BM_CLICK = 0x00F0, 0x00F5
CB_SETCURSEL = 0x014E
WM_COMMAND = 0x0111
CBN_SELCHANGE = 1
BUTTONS = {IDC_SET_PAGE, IDC_SET_OK, IDC_SET_CANCEL, IDC_SET_HELP}
# The pages in combo order: their names and id runs.
PAGES = [("Menu", range(262, 268)), ("ToolBar", range(270, 280)), ("Drag & Drop", range(290, 299)),
         ("Text Browser", range(320, 332)), ("Window", range(300, 313)), ("Catalog", range(340, 345))]
PAGES_J = ["メニュー", "ツールバー", "ドラッグアンドドロップ", "テキストブラウザ", "ウインドウ", "カタログ"]
TEXTS = {262: "Menu", 263: "None", 264: "Only maximized Window", 265: "All Window", 266: "Smart Menu",
         267: "Common menu bar", 271: "Toolbar", 272: "Stay", 273: "Homing", 274: "Vertical",
         275: "Horizontal", 276: "Init.Position", 278: "Pull down delay", 279: "msec",
         290: "Drop to window", 291: "Drop", 292: "Ctrl+Drop", 293: "Archive file", 294: "Drop",
         295: "Ctrl+Drop", 296: "Rise to foreground on D&&D", 297: "to concate", 298: "to open all files",
         301: "A", 302: "B", 303: "C", 304: "Adjust colors on inactive window",
         305: "Redraw for update color", 306: "Queue dialog stay top most", 308: "English",
         309: "Japanese", 310: "Use Ctl3D", 311: "Redraw mode", 312: "Language",
         322: "List up all document file(s) in an archive", 323: "Open all document with a picture",
         324: "Hide documents of inactive picture", 326: "Browse..", 327: "&Font", 328: "Width:",
         329: "column", 330: "Extensions of Document file:", 331: "Editor:", 340: "8bit",
         341: "16bit(default)", 342: "24bit", 343: "&Font", 344: "Thumbnail", 1: "&OK", 2: "&Cancel",
         404: "&Help"}
TEXTS_J = {**TEXTS, **{
    262: "画像ウインドウのメニュー", 263: "表示しない", 264: "最大化時のみ表示", 265: "すべて表示する",
    266: "スマートメニュー", 267: "コモンメニューバーを表示する", 271: "ツールバーを表示する", 272: "位置固定",
    273: "追尾式", 274: "縦型", 275: "横型", 276: "位置初期化", 278: "プルダウン遅延",
    290: "画像へのドロップ", 291: "ドロップ", 292: "Ctrl+ドロップ", 297: "で接続", 293: "書庫ファイル",
    294: "ドロップ", 295: "Ctrl+ドロップ", 298: "ですべてオープン", 296: "D&&DでTovixをフォアグラウンドへ",
    311: "再描画方法", 312: "表示言語", 304: "非アクティブウインドウの色調整をする",
    305: "再描画で色あわせする", 306: "Queueウインドウは最前面", 310: "ダイアログの立体化", 328: "折り返し幅:",
    329: "桁", 330: "ドキュメント拡張子:", 322: "書庫内のドキュメントはすべて付属とみなす",
    323: "画像と同時に付属ドキュメントを開く", 324: "非アクティブな画像のドキュメントは隠す", 331: "エディタ:",
    344: "サムネール"}}
# Checked with no settings file: the defaults of every setting.
CHECKED_BY_DEFAULT = {264, 271, 273, 275, 291, 295, 296, 302, 309, 304, 310, 322, 341}
RED = (220, 30, 30)


class SettingCase(picturetests.PictureCase):
    PREFIX = "s"

    def open_dialog(self, main):
        """Posts Setting to the main window; the dialog and {control id: handle}."""
        self.probe.command(main, CM_SETTING)
        dlg = self.wait_window("#32770", "Setting", timeout=30)
        return dlg, {cid: h for h, cid, cls, _ in self.probe.children(dlg)}

    def show_page(self, dlg, controls, index):
        """Chooses a page in the combo box as its list does (selection, then the notification)."""
        self.probe.send(controls[IDC_SET_PAGE], CB_SETCURSEL, index)
        self.probe.send(dlg, WM_COMMAND, (CBN_SELCHANGE << 16) | IDC_SET_PAGE, controls[IDC_SET_PAGE])

    def visible(self, controls):
        return {cid for cid, h in controls.items() if self.probe.info(h)["visible"] == "1"}

    def checked(self, controls):
        return {cid for cid, h in controls.items()
                if self.probe.info(h)["class"] == "Button" and self.probe.send(h, BM_GETCHECK) == 1}

    def click(self, hwnd):
        """A left click at the middle of a window, with the mouse."""
        l, t, r, b = self.probe.rect(hwnd)["window"]
        self.session.xdotool("mousemove", (l + r) // 2, (t + b) // 2, "click", "1")

    def start_main(self, *args):
        prog = self.start_tovix(*args)
        return prog, self.wait_window("TOXMAINWIN")

    def finish(self, prog, main):
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)


class SettingDialog(SettingCase):
    DEPTH = 24

    def test_pages_texts_and_defaults(self):
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        combo = self.probe.combo(controls[IDC_SET_PAGE])
        self.assertEqual(combo["items"], [name for name, _ in PAGES])
        self.assertEqual(combo["sel"], 0)
        texts = {cid: text for _, cid, _, text in self.probe.children(dlg)}
        self.assertEqual({cid: texts.get(cid) for cid in TEXTS}, TEXTS)
        self.assertEqual(self.checked(controls), CHECKED_BY_DEFAULT)
        self.assertEqual([texts[i] for i in (277, 320, 321, 325)], ["750", "80", "DOC;TXT;HED;Q4D", "notepad.exe"])
        # Each page shows its own run of controls and hides every other page's; on the screen
        # every page looks different and has text where its first labelled control is.
        seen = []
        for index, (name, run) in enumerate(PAGES):
            with self.subTest(page=name):
                self.show_page(dlg, controls, index)
                self.until("page %s shown" % name,
                           lambda: self.visible(controls) == {c for c in run if c in controls} | BUTTONS)
                screen = pic.Screen(self.screenshot("setting-page-%d" % index), self.session.tmp)
                l, t, r, b = self.probe.rect(dlg)["client"]
                page = screen.area(l, t + 40, r, b - 40)
                self.assertNotIn(page, seen)
                seen.append(page)
                label = next(c for c in run if c in TEXTS)
                ll, lt, lr, lb = self.probe.rect(controls[label])["window"]
                self.assertTrue(pic.glyph_shapes(screen.area(ll, lt, lr, lb)), "no text drawn for %d" % label)
        # The 304 box governs 305 when it is clicked.
        self.show_page(dlg, controls, 4)
        self.until("window page", lambda: self.probe.info(controls[304])["visible"] == "1")
        self.click(controls[304])
        self.until("305 disabled with 304 off", lambda: self.probe.info(controls[305])["enabled"] == "0")
        self.click(controls[304])
        self.until("305 enabled again", lambda: self.probe.info(controls[305])["enabled"] == "1")
        self.assertEqual(self.probe.info(controls[340])["enabled"], "1", "thumbnail depth on a true-colour display")
        self.click(controls[IDC_SET_CANCEL])
        self.wait_gone(dlg)
        self.finish(prog, main)

    def test_values_are_checked_and_reach_the_pictures_at_once(self):
        pic.write_bmp(self.path("red.bmp"), 120, 90, 24, [[RED] * 120 for _ in range(90)])
        prog, main = self.start_main(e2e.winpath(self.path("red.bmp")))
        win = self.windows(["red.bmp"])["red.bmp"][0]
        self.assertIsNone(self.probe.menu(win), "mode 1: a restored picture has no menu bar")
        dlg, controls = self.open_dialog(main)
        self.click(controls[265])  # "All Window"
        self.show_page(dlg, controls, 1)
        self.assertTrue(self.probe.type(controls[IDC_SET_DELAY], "-5"))
        self.until("delay typed", lambda: self.probe.caption(controls[IDC_SET_DELAY]) == "-5")
        self.show_page(dlg, controls, 3)
        self.assertTrue(self.probe.type(controls[320], "10"))
        self.until("column typed", lambda: self.probe.caption(controls[320]) == "10")
        self.show_page(dlg, controls, 5)
        self.until("catalog page", lambda: self.probe.info(controls[340])["visible"] == "1")
        self.click(controls[340])  # 8 bits
        self.click(controls[IDC_SET_OK])
        self.wait_gone(dlg)
        ini = self.ini.read()
        self.assertEqual(ini["ToolBar"]["PulldownDelay"], "0")
        self.assertNotIn("Column", ini.get("Browser", {}))
        self.assertEqual(ini["Catalog"]["ThumbnailColor"], "08")
        self.assertEqual(ini["Display"]["MenuBar"], "2")
        self.assertEqual((ini["ToolBar"]["Mode"], ini["ToolBar"]["Type"]), ("2", "1"))
        # The picture has its menu bar now: the row under the caption is no longer the picture.
        self.until("menu bar attached", lambda: self.probe.menu(win) is not None)
        screen = pic.Screen(self.screenshot("setting-menu-attached"), self.session.tmp)
        l, t, r, b = self.probe.rect(win)["window"]
        cl, ct, cr, cb = self.probe.rect(win)["client"]
        bar = screen.area(cl + 2, ct - 12, cr - 2, ct - 4)
        self.assertTrue(pic.glyph_shapes(bar), "the menu bar's texts are drawn")
        self.assertNotIn(RED, {p for row in bar for p in row})

        # Opened again: the page shown last, the values as stored; Cancel leaves the file alone.
        before = self.ini.raw()
        dlg, controls = self.open_dialog(main)
        self.assertEqual(self.probe.combo(controls[IDC_SET_PAGE])["sel"], 5)
        self.assertEqual(self.probe.caption(controls[IDC_SET_DELAY]), "0")
        self.assertEqual(self.checked(controls) & {340, 341, 342}, {340})
        self.probe.settext(controls[IDC_SET_DELAY], "1234")
        self.click(controls[341])
        self.click(controls[IDC_SET_CANCEL])
        self.wait_gone(dlg)
        self.assertEqual(self.ini.raw(), before)
        self.finish(prog, main)

        # After a restart the dialog opens on the first page.
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        self.assertEqual(self.probe.combo(controls[IDC_SET_PAGE])["sel"], 0)
        self.assertEqual(self.visible(controls), set(PAGES[0][1]) | BUTTONS)
        self.probe.send(controls[IDC_SET_CANCEL], BM_CLICK)
        self.wait_gone(dlg)
        self.finish(prog, main)

    def test_queue_on_top_at_once(self):
        prog, main = self.start_main()
        queue = self.wait_window("TovixQueue")
        WS_EX_TOPMOST = 0x8
        self.assertFalse(int(self.probe.info(queue)["exstyle"], 16) & WS_EX_TOPMOST)
        for on in (True, False):
            with self.subTest(on=on):
                dlg, controls = self.open_dialog(main)
                self.show_page(dlg, controls, 4)
                self.until("window page", lambda: self.probe.info(controls[306])["visible"] == "1")
                self.click(controls[306])
                self.click(controls[IDC_SET_OK])
                self.wait_gone(dlg)
                self.assertEqual(self.ini.get("Que", "TopMost"), "1" if on else "0")
                # Wine keeps a window owned by another topmost once it is (whichever way it is
                # asked to leave the band), so only the way in is seen here.
                if on:
                    self.assertTrue(int(self.probe.info(queue)["exstyle"], 16) & WS_EX_TOPMOST)
        self.finish(prog, main)

    def test_browse_for_the_editor(self):
        self.ini.write({"Document": {"Editor": "C:\\windows\\notepad.exe"}})
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        self.show_page(dlg, controls, 3)
        self.until("text browser page", lambda: self.probe.info(controls[326])["visible"] == "1")
        self.click(controls[326])
        browse = self.wait_window("#32770", "Browse Editor", timeout=30)
        parts = self.probe.children(browse)
        self.assertIn("notepad.exe", [t for _, _, cls, t in parts if cls == "Edit"], "the name part offered")
        types = [self.probe.combo(h) for h, _, cls, _ in parts if cls == "ComboBox"]
        self.assertIn(["All files (*.*)", "Executables (*.EXE)"], [c["items"] for c in types])
        self.assertIn(("Executables (*.EXE)", 1), [(c["items"][c["sel"]], c["sel"]) for c in types if c["items"] and c["sel"] >= 0])
        name = next(h for h, _, cls, t in parts if cls == "Edit" and t == "notepad.exe")
        self.assertTrue(self.probe.settext(name, "C:\\windows\\system32\\notepad.exe"))
        ok = next(h for h, cid, cls, _ in parts if cid == 1 and cls == "Button")
        self.probe.post(browse, WM_COMMAND, 1, ok)
        self.wait_gone(browse)
        self.until("the chosen editor", lambda: self.probe.caption(controls[325]).lower()
                   == "c:\\windows\\system32\\notepad.exe")
        self.click(controls[IDC_SET_OK])
        self.wait_gone(dlg)
        self.assertEqual(self.ini.get("Document", "Editor").lower(), "c:\\windows\\system32\\notepad.exe")
        self.finish(prog, main)

    def test_pages_by_keyboard(self):
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        self.click(controls[IDC_SET_PAGE])  # drops the list
        self.session.xdotool("key", "Down", "Down", "Return")
        self.until("the Drag & Drop page", lambda: self.probe.info(controls[291])["visible"] == "1")
        self.assertEqual(self.visible(controls), set(PAGES[2][1]) | BUTTONS)
        # Setting again while the dialog is open raises it: still one dialog. The page change
        # posted after it to the same thread shows when the command has been handled.
        combo = controls[IDC_SET_PAGE]
        self.probe.send(combo, CB_SETCURSEL, 4)
        self.assertTrue(self.probe.post_all((main, WM_COMMAND, CM_SETTING, 0),
                                            (dlg, WM_COMMAND, (CBN_SELCHANGE << 16) | IDC_SET_PAGE, combo)))
        self.until("the Window page", lambda: self.probe.info(controls[304])["visible"] == "1")
        self.assertEqual(self.probe.find("#32770", "Setting"), [dlg])
        self.session.xdotool("key", "Escape")
        self.wait_gone(dlg)
        self.finish(prog, main)


class ColumnReachesTheBrowsers(bt.BrowserChecks, SettingCase):
    DEPTH = 24
    TEXT = b"Tovix text browser\r\n" + b"0123456789" * 10 + b"\r\nlast line\r\n"

    @staticmethod
    def ink_right(area):
        """The rightmost column with dark ink."""
        return max((x for row in area for x, p in enumerate(row) if sum(p) < 3 * 110), default=-1)

    def test_a_new_column_rewraps_the_open_texts(self):
        pic.write_bmp(self.path("pic.bmp"), 64, 48, 24, [[RED] * 64] * 48)
        with open(self.path("pic.txt"), "wb") as f:
            f.write(self.TEXT)
        prog, main = self.start_main(e2e.winpath(self.path("pic.bmp")))
        picture = self.wait_window("TovixSMWPic", "pic.bmp (")
        self.probe.command(picture, CM_DOCFIRST)
        browser = self.wait_window("TovixSMWDoc", "pic.TXT")
        before = self.ink_right(self.text_is_drawn(browser, "column-80", 10))
        dlg, controls = self.open_dialog(main)
        self.show_page(dlg, controls, 3)
        self.assertTrue(self.probe.type(controls[320], "30"))
        self.until("column typed", lambda: self.probe.caption(controls[320]) == "30")
        self.click(controls[IDC_SET_OK])
        self.wait_gone(dlg)
        self.assertEqual(self.ini.get("Browser", "Column"), "30")
        # The hundred digits wrap at 30 columns now: no ink beyond about 30 characters.
        self.until("the text wrapped at 30 columns",
                   lambda: 0 < self.ink_right(self.client_pixels(browser, "column-30")) < before * 0.5)
        self.finish(prog, main)


class SettingDialog8(SettingCase):
    DEPTH = 8

    def test_thumbnail_depths_need_more_than_256_colours(self):
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        self.assertEqual([self.probe.info(controls[c])["enabled"] for c in (340, 341, 342)], ["0", "0", "0"])
        self.probe.send(controls[IDC_SET_CANCEL], BM_CLICK)
        self.wait_gone(dlg)
        self.finish(prog, main)


class JapaneseSettingDialog(SettingCase):
    DEPTH = 24
    LANG = "ja_JP.UTF-8"

    def test_japanese_template(self):
        self.ini.write({"Resource": {"Japanese": "1"}})
        prog, main = self.start_main()
        dlg, controls = self.open_dialog(main)
        self.assertEqual(self.probe.combo(controls[IDC_SET_PAGE])["items"], PAGES_J)
        texts = {cid: text for _, cid, _, text in self.probe.children(dlg)}
        self.assertEqual({cid: texts.get(cid) for cid in TEXTS_J}, TEXTS_J)
        self.show_page(dlg, controls, 3)
        self.until("text browser page", lambda: self.probe.info(controls[322])["visible"] == "1")
        screen = pic.Screen(self.screenshot("setting-ja-browser"), self.session.tmp)
        l, t, r, b = self.probe.rect(controls[322])["window"]
        # Japanese glyphs, not the same missing-glyph box again and again.
        self.assertGreater(len(pic.glyph_shapes(screen.area(l + 14, t, r, b))), 10)
        self.probe.send(controls[IDC_SET_CANCEL], BM_CLICK)
        self.wait_gone(dlg)
        self.finish(prog, main)


def exe_version(path):
    """The FileVersion text of PATH's version resource."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
    import check_versions
    with open(path, "rb") as f:
        return check_versions.strings(check_versions.version_block(f.read()))["FileVersion"]


class AboutBox(SettingCase):
    """The about box of a program folder with the given plug-ins."""
    DEPTH = 24

    def about(self, plugins, name):
        exe = plugintests.program_folder(self.dir, name, plugins)
        prog = self.start(exe)
        main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_ABOUT)
        box = self.wait_window("#32770", "About Tovix", timeout=30)
        children = self.probe.children(box)
        controls = {cid: h for h, cid, cls, _ in children}
        lines = self.probe.listbox(controls[IDC_ABOUT_PLUGINS])["items"]
        display = self.probe.caption(controls[IDC_ABOUT_DISPLAY])
        self.labels = [text for _, _, cls, text in children if cls.lower() == "static" and text]
        shot = pic.Screen(self.screenshot("about-%s" % name), self.session.tmp)
        l, t, r, b = self.probe.rect(controls[IDC_ABOUT_DISPLAY])["window"]
        self.assertTrue(pic.glyph_shapes(shot.area(l, t, r, b)), "the display line is drawn")
        self.probe.send(controls[IDC_ABOUT_OK], BM_CLICK)
        self.wait_gone(box)
        self.finish(prog, main)
        return lines, display

    def check_display(self, display, bits):
        screen = self.probe.screen()
        self.assertEqual(screen["bits"], bits)
        caps = screen["rastercaps"]
        self.assertEqual(display, "Display:1024x768x%dbit caps:%04xh" % (bits, caps))

    def test_plugins_and_display(self):
        lines, display = self.about((), "none")
        self.assertEqual(lines, [])
        self.check_display(display, 32)
        # The version under the name is the one in the program's version resource.
        version = exe_version(os.path.join(plugintests.BIN_DIR, "tovix.exe"))
        self.assertRegex(version, r"^\d+\.\d+")
        self.assertIn("Ver" + version, self.labels)
        lines, _ = self.about(("tpfull",), "three")
        self.assertEqual(lines, ["Tovix test plug-in"], "one line for a plug-in of three formats")


class AboutBox8(AboutBox):
    DEPTH = 8

    def test_plugins_and_display(self):
        _, display = self.about((), "none8")
        self.check_display(display, 8)


class HelpCase(SettingCase):
    DEPTH = 24
    CAPTIONS = {"index": "Tovix Help: Contents", "howto": "Tovix Help: How to use help",
                "setting": "Tovix Help: Setting", "concat": "Tovix Help: Concatenation"}

    def folder(self, name, help_file=True):
        exe = plugintests.program_folder(self.dir, name)
        if help_file:
            shutil.copy(os.path.join(plugintests.BIN_DIR, "Tovix.chm"), os.path.dirname(exe))
        return exe

    def help_window(self, caption):
        """The help window once its caption names the page."""
        def found():
            for h in self.probe.find("HH Parent"):
                try:
                    if self.probe.caption(h) == caption and self.probe.info(h)["visible"] == "1":
                        return h
                except e2e.HarnessError:
                    pass
            return None
        return self.until("help window '%s'" % caption, found, timeout=60)

    def check_each_request_opens_its_page(self):
        pic.write_bmp(self.path("a.bmp"), 16, 16, 24, [[RED] * 16 for _ in range(16)])
        pic.write_bmp(self.path("b.bmp"), 16, 16, 24, [[RED] * 16 for _ in range(16)])
        # The help is looked for beside the program, whatever the current folder.
        prog = self.start(self.folder("with"), e2e.winpath(self.path("a.bmp")), e2e.winpath(self.path("b.bmp")))
        main = self.wait_window("TOXMAINWIN")
        wins = self.windows(["a.bmp", "b.bmp"])
        self.probe.command(main, CM_HELPINDEX)
        hh = self.help_window(self.CAPTIONS["index"])
        screen = pic.Screen(self.screenshot("help-index"), self.session.tmp)
        trees = [h for h, _, cls, _ in self.probe.children(hh) if cls == "SysTreeView32"]
        self.assertTrue(trees, "the help window has its contents")
        l, t, r, b = self.probe.rect(trees[0])["window"]
        # Inside its frame: the headings of both languages.
        self.assertGreater(len(pic.glyph_shapes(screen.area(l + 4, t + 4, r - 4, t + 40))), 5, "the contents are drawn")
        self.probe.command(main, CM_HELPONHELP)
        self.help_window(self.CAPTIONS["howto"])
        dlg, controls = self.open_dialog(main)
        self.click(controls[IDC_SET_HELP])
        self.help_window(self.CAPTIONS["setting"])
        self.probe.send(controls[IDC_SET_CANCEL], BM_CLICK)
        self.wait_gone(dlg)
        self.probe.command(wins["a.bmp"][0], CM_CONCATE)
        concat = self.wait_window("#32770", "Concatenation", timeout=30)
        self.assertIsNotNone(self.probe.press("#32770", IDC_CONCAT_HELP))
        self.help_window(self.CAPTIONS["concat"])
        self.probe.press("#32770", 2)
        self.wait_gone(concat)
        self.finish(prog, main)


class Help(HelpCase):
    def test_each_request_opens_its_page(self):
        self.check_each_request_opens_its_page()

    def test_without_a_help_file_one_message(self):
        prog = self.start(self.folder("without", help_file=False))
        main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_HELPINDEX)
        box = self.wait_window("#32770", timeout=30)
        text = " ".join(t for _, _, cls, t in self.probe.children(box) if cls == "Static")
        self.assertRegex(text, r"Can't open '.*\\without\\Tovix\.chm'\.")
        self.assertEqual(len(self.probe.find("#32770")), 1, "one message")
        self.assertEqual(self.probe.find("HH Parent") + self.probe.find("MS_WINHELP"), [])
        self.screenshot("help-missing")
        self.probe.press("#32770", 1)
        self.wait_gone(box)
        # The program goes on: the about box still opens.
        self.probe.command(main, CM_ABOUT)
        about = self.wait_window("#32770", "About Tovix", timeout=30)
        self.probe.press("#32770", IDC_ABOUT_OK)
        self.wait_gone(about)
        self.finish(prog, main)


class JapaneseHelp(HelpCase):
    LANG = "ja_JP.UTF-8"
    CAPTIONS = {"index": "Tovix ヘルプ: 目次", "howto": "Tovix ヘルプ: ヘルプの使い方",
                "setting": "Tovix ヘルプ: 設定", "concat": "Tovix ヘルプ: 画像の接続"}

    def test_each_request_opens_its_page(self):
        self.ini.write({"Resource": {"Japanese": "1"}})
        self.check_each_request_opens_its_page()


if __name__ == "__main__":
    import unittest
    unittest.main()
