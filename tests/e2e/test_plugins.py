"""Import-filter plug-ins: the scan of the program's folder, pictures read through a plug-in,
the checks of what a plug-in hands back, and its failures in the notice window."""
# depths: 24
# timeout: 500

import os

import pictures as pic
import plugintests as pt
from resource_ids import IDC_PROGRESS_CANCEL as PROGRESS_CANCEL

MB_STATIC = 0xFFFF


class ImportFilterPlugins(pt.PluginCase):

    def test_pictures_open_through_the_plugin_before_the_bitmap_reader(self):
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        cases = [("a.tpa", 5, 3, 24), ("b.tpb", 7, 3, 8), ("c.tpc", 9, 2, 4), ("d.tpa", 19, 3, 1),
                 ("zero.tpa", 100, 10, 8)]
        names = []
        for name, w, h, bits in cases:
            keys = dict(w=w, h=h, bits=bits)
            if name.startswith("zero"):
                keys["sizezero"] = 1
            names.append(self.write(name, pt.tp_file(**keys)))
        # A bitmap the plug-in takes too: the plug-in reads it as 3 x 2 x 24.
        rows = pic.write_bmp(self.pics + "/both.bmp", 9, 9, 24, [[(1, 2, 3)] * 9] * 9)
        with open(self.pics + "/both.bmp", "r+b") as f:
            f.seek(6)
            f.write(b"TP")
        self.assertTrue(rows)
        prog = self.start(exe, *(names + [self.windir + "both.bmp"]))
        wins = self.windows([c[0] for c in cases] + ["both.bmp"])
        self.assertEqual(wins["both.bmp"][1], "both.bmp (3x2x24)")
        for name, w, h, bits in cases + [("both.bmp", 3, 2, 24)]:
            with self.subTest(name):
                hwnd, caption = wins[name]
                self.assertEqual(caption, "%s (%dx%dx%d)" % (name, w, h, bits))
                dib = self.copy(hwnd)
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                want = pt.tp_rows(w, h, bits)
                self.assertEqual(dib.rows()[:len(want)], want)
                if bits <= 8:
                    self.assertEqual(dib.table(), pt.tp_table(bits))
        self.exit(prog)

    def test_files_that_are_no_plugins_and_other_kinds_are_passed_over_silently(self):
        # No plug-in at all; then a text file named like one, a library with another tag and
        # one without IsSupported: in both folders the file is of no known type, and no message
        # comes up.
        for folder, plugins, extra in (("bare", [], None),
                                       ("others", ["tpother", "tpnosup"],
                                        {"notdll.plg": b"MZ but no library\n" * 20})):
            with self.subTest(folder):
                exe = pt.program_folder(self.root, folder, plugins, extra=extra)
                path = self.write("a.tpa", pt.tp_file(w=2, h=2))
                prog = self.start(exe, path)
                self.assertEqual(self.notice_lines(1), ["UnknownType :a.tpa (%s)" % self.windir])
                self.assertEqual([h for h in self.probe.find("#32770")
                                  if self.probe.caption(h) != "Notice"], [])
                self.exit(prog)
                self.session.end_programs()

    def test_plugin_failures_and_refused_headers_reach_the_notice_window(self):
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        cases = [
            ("broken.tpa", dict(error=3), "BrokenFile  :"),
            ("write.tpa", dict(error=9), "WriteError  :"),
            ("d5.tpa", dict(error=16), "D5:"),
            ("nopreview.tpa", dict(error=-1), "NotSupported:"),
            # Codes outside the known ones get a text of their own.
            ("odd.tpa", dict(error=42), "error 42    :"),
            ("negative.tpa", dict(error=-7), "error -7    :"),
            ("sixteen.tpa", dict(bits=16), "UnknownType :"),
            ("wide.tpa", dict(w=40000, h=1, bits=1), "UnknownType :"),
            ("shortrows.tpa", dict(w=64, h=64, bits=24, bitsbytes=1000), "BrokenFile  :"),
            ("shorttable.tpa", dict(bits=8, infobytes=40 + 4 * 200), "BrokenFile  :"),
            # Sizes past the limits, also where width x height x bits passes 32 and 64 bits.
            ("past32.tpa", dict(w=65536, h=65536, bits=24, bitsbytes=64), "UnknownType :"),
            ("past64.tpa", dict(w=2 ** 31 - 1, h=2 ** 31 - 1, bits=24, bitsbytes=64), "UnknownType :"),
            ("sides.tpa", dict(w=32767, h=32767, bits=24, bitsbytes=4096), "BrokenFile  :"),
            ("negheight.tpa", dict(h=-3), "UnknownType :"),
            ("negwidth.tpa", dict(w=-5), "UnknownType :"),
            # An info block without its colour table.
            ("notable8.tpa", dict(bits=8, infobytes=40), "BrokenFile  :"),
            ("notable1.tpa", dict(bits=1, infobytes=40), "BrokenFile  :"),
            # A header size that lies, more colours than the bits hold.
            ("coresize.tpa", dict(bisize=12), "UnknownType :"),
            ("hugesize.tpa", dict(bisize=2 ** 31 - 1), "UnknownType :"),
            ("colours257.tpa", dict(bits=8, clrused=257), "BrokenFile  :"),
            ("colours17.tpa", dict(bits=4, clrused=17), "BrokenFile  :"),
            ("coloursneg.tpa", dict(bits=8, clrused=-1), "BrokenFile  :"),
        ]
        names = [self.write(n, pt.tp_file(**k)) for n, k, _ in cases]
        prog = self.start(exe, *names)
        self.assertEqual(self.notice_lines(len(cases)),
                         ["%s%s (%s)" % (t, n, self.windir) for n, _, t in cases])
        self.assertEqual(self.probe.find("TovixSMWPic"), [])
        self.exit(prog)

    def test_a_plugin_that_faults_costs_only_its_own_picture(self):
        # The plug-in writes through a null pointer in the middle of GetPicture: that picture
        # fails as an internal error, and the pictures before and after it are there and whole.
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        names = [self.write("good.tpa", pt.tp_file(w=5, h=3)), self.write("fault.tpa", pt.tp_file(fault=1)),
                 self.write("after.tpa", pt.tp_file(w=7, h=2, bits=8))]
        prog = self.start(exe, *names)
        wins = self.windows(["good.tpa", "after.tpa"])
        self.assertEqual(self.notice_lines(1), ["InternalErr :fault.tpa (%s)" % self.windir])
        for name, w, h, bits in (("good.tpa", 5, 3, 24), ("after.tpa", 7, 2, 8)):
            with self.subTest(name):
                dib = self.copy(wins[name][0])
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                want = pt.tp_rows(w, h, bits)
                self.assertEqual(dib.rows()[:len(want)], want)
        self.exit(prog)

    def test_a_fault_in_any_call_refuses_that_file_and_keeps_what_the_user_had(self):
        # Pictures open and a catalog file on disk; then files that make the plug-in fault in
        # IsSupported (the file is taken by no reader), in GetPictureInfo and in GetPicture
        # (the picture is refused), or the C library fault in GetPicture's call, or GetPicture
        # running out of stack, handed to the running program one after the other.
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        catalog = os.path.join(self.pics, "_thumbnl.tvx")
        before = bytes(range(256)) * 8
        with open(catalog, "wb") as f:
            f.write(before)
        open_ = [self.write("good.tpa", pt.tp_file(w=5, h=3)),
                 self.write("pal.tpa", pt.tp_file(w=7, h=2, bits=8))]
        prog = self.start(exe, *open_)
        wins = self.windows(["good.tpa", "pal.tpa"])
        faults = [("sup.tpa", dict(supfault=1), "UnknownType :"),
                  ("info.tpa", dict(infofault=1), "InternalErr :"),
                  ("get.tpa", dict(fault=1), "InternalErr :"),
                  ("getwild.tpa", dict(fault=0x12345679), "InternalErr :"),
                  # The fault inside the C library the plug-in called, not in the plug-in.
                  ("crt.tpa", dict(crtfault=4096), "InternalErr :"),
                  # Out of stack, twice: the stack's guard is set again after the first.
                  ("deep.tpa", dict(recurse=1), "InternalErr :"),
                  ("deeper.tpa", dict(recurse=1), "InternalErr :")]
        for i, (name, keys, text) in enumerate(faults):
            with self.subTest(name):
                self.assertEqual(self.start(exe, self.write(name, pt.tp_file(**keys))).wait(60), 0)
                self.assertEqual(self.notice_lines(i + 1)[-1], "%s%s (%s)" % (text, name, self.windir))
        self.assertTrue(prog.running())
        self.assertEqual(sorted(self.probe.caption(h) for h in self.probe.find("TovixSMWPic")),
                         ["good.tpa (5x3x24)", "pal.tpa (7x2x8)"])
        for name, w, h, bits in (("good.tpa", 5, 3, 24), ("pal.tpa", 7, 2, 8)):
            with self.subTest(name):
                dib = self.copy(wins[name][0])
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                want = pt.tp_rows(w, h, bits)
                self.assertEqual(dib.rows()[:len(want)], want)
        # The plug-in is asked again for the next file: one fault does not switch it off.
        self.assertEqual(self.start(exe, self.write("later.tpa", pt.tp_file(w=3, h=3))).wait(60), 0)
        self.windows(["later.tpa"])
        with open(catalog, "rb") as f:
            self.assertEqual(f.read(), before)
        self.exit(prog)

    def test_missing_getpicture_is_told_then_reported(self):
        exe = pt.program_folder(self.root, "prog", ["tpnoget"])
        prog = self.start(exe, self.write("a.tpa", pt.tp_file()))
        box = None
        for _ in range(120):
            box = next((h for h in self.probe.find("#32770") if self.probe.caption(h) == "Error"), None)
            if box:
                break
            self.probe.wait("#32770", "Error", 1)
        self.assertIsNotNone(box, "no message box")
        texts = [c[3] for c in self.probe.children(box) if c[1] == MB_STATIC]
        self.assertEqual(texts, ["Cannot find the function 'GetPicture'."])
        self.probe.command(box, 1)
        self.assertEqual(self.notice_lines(1), ["InternalErr :a.tpa (%s)" % self.windir])
        self.exit(prog)

    def test_cancel_in_the_progress_window_stops_the_plugin(self):
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        prog = self.start(exe, self.write("slow.tpa", pt.tp_file(w=8, h=400, slow=50)))
        self.assertIsNotNone(self.probe.press("#32770", PROGRESS_CANCEL, timeout=60),
                             "no progress window with its Cancel button")
        self.assertEqual(self.notice_lines(1), ["UserAborted :slow.tpa (%s)" % self.windir])
        self.assertEqual(self.probe.find("TovixSMWPic"), [])
        self.exit(prog)
