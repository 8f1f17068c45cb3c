"""The notice window: one line per failed load, the newest 32 kept, its place saved at exit."""
# depths: 24
import os
import struct
import time

import tovixe2e as e2e

from resource_ids import CM_EXIT, IDC_NOTICE_LIST as NOTICE_LIST, IDC_PROGRESS_CANCEL as PROGRESS_CANCEL
WM_SYSCOMMAND = 0x112
SC_MINIMIZE = 0xF020


def damaged_bmp(path):
    """A 16x16 24-bit bitmap cut off in the middle of its information header."""
    off = 14 + 40
    header = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 24, 0, 16 * 48, 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + 16 * 48, 0, 0, off))
        f.write(header[:20])


class NoticeWindow(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "pic%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)
        self.windir = e2e.winpath(self.dir) + "\\"

    def notice_list(self, timeout=30):
        notice = self.wait_window("OXNoticeDlg", timeout=timeout)
        boxes = [c for c in self.probe.children(notice) if c[1] == NOTICE_LIST]
        self.assertEqual(len(boxes), 1)
        return notice, boxes[0][0]

    def wait_lines(self, box, n, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            lb = self.probe.listbox(box)
            if lb["count"] >= n or time.monotonic() > deadline:
                return lb
            time.sleep(0.3)

    def exit_program(self, prog):
        main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def test_each_failure_adds_its_line(self):
        with open(os.path.join(self.dir, "A.XYZ"), "wb") as f:
            f.write(b"no picture format starts like this\n" * 100)
        damaged_bmp(os.path.join(self.dir, "bad.bmp"))
        names = [self.windir + n for n in ("missing.bmp", "A.XYZ", "bad.bmp")]
        self.start_tovix(*names)
        notice, box = self.notice_list()
        self.assertEqual(self.probe.caption(notice), "Notice")
        lb = self.wait_lines(box, 3)
        self.assertEqual(lb["items"], [
            "ReadError   :missing.bmp (%s)" % self.windir,
            "UnknownType :A.XYZ (%s)" % self.windir,
            "ReadError   :bad.bmp (%s)" % self.windir,
        ])
        self.assertEqual(lb["sel"], 2)

    def test_names_with_control_characters_make_one_line_each(self):
        # Names poked over DDE may hold any byte; each failure is still one line of the list.
        prog = self.start_tovix()
        self.wait_window("TOXMAINWIN")
        names = ["a\x0bb.bmp", "c\x0cd.bmp", "e\x1cf\x1dg\x1eh.bmp"]
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              *[self.windir + n for n in names])
        self.assertTrue(connected)
        notice, box = self.notice_list()
        lb = self.wait_lines(box, 3)
        self.assertEqual(lb["items"], ["ReadError   :%s (%s)" % (n, self.windir) for n in names])
        self.exit_program(prog)

    def test_forty_failures_keep_the_newest_32(self):
        names = [self.windir + "gone%02d.bmp" % i for i in range(1, 41)]
        self.start_tovix(*names)
        _, box = self.notice_list()
        deadline = time.monotonic() + 120
        while True:
            lb = self.probe.listbox(box)
            if lb["items"] and lb["items"][-1].startswith("ReadError   :gone40.bmp"):
                break
            self.assertLess(time.monotonic(), deadline, lb["items"][-1:])
            time.sleep(0.5)
        self.assertEqual(lb["count"], 32)
        self.assertEqual(lb["items"][0], "ReadError   :gone09.bmp (%s)" % self.windir)
        self.assertEqual(lb["sel"], 31)

    def test_place_and_state_are_saved_and_restored(self):
        # Saved beyond the right edge: the window comes back inside the screen.
        self.ini.write({"Notice": {"X": "2000", "Y": "100", "W": "300", "H": "180"}})
        prog = self.start_tovix(self.windir + "x.bmp")
        notice, box = self.notice_list()
        self.wait_lines(box, 1)
        left, top, right, bottom = self.probe.rect(notice)["window"]
        self.assertEqual((left, top, right - left, bottom - top), (1024 - 300, 100, 300, 180))
        self.exit_program(prog)
        saved = self.ini.read()["Notice"]
        self.assertEqual((saved["X"], saved["Y"], saved["W"], saved["H"], saved["Iconic"]),
                         ("724", "100", "300", "180", "0"))

        # Minimised at exit: the place stays, and the next window starts minimised.
        prog = self.start_tovix(self.windir + "y.bmp")
        notice, box = self.notice_list()
        self.wait_lines(box, 1)
        self.probe.post(notice, WM_SYSCOMMAND, SC_MINIMIZE)
        deadline = time.monotonic() + 60
        while self.probe.info(notice)["iconic"] != "1" and time.monotonic() < deadline:
            time.sleep(0.2)
        self.exit_program(prog)
        saved = self.ini.read()["Notice"]
        self.assertEqual((saved["X"], saved["Iconic"]), ("724", "1"))
        self.start_tovix(self.windir + "z.bmp")
        notice, box = self.notice_list()
        self.wait_lines(box, 1)
        deadline = time.monotonic() + 60
        while self.probe.info(notice)["iconic"] != "1" and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(self.probe.info(notice)["iconic"], "1")

    def test_ok_closes_and_the_next_failure_reopens(self):
        self.start_tovix(self.windir + "one.bmp")
        notice, box = self.notice_list()
        self.wait_lines(box, 1)
        self.probe.command(notice, 1)  # OK
        self.wait_gone(notice)
        self.assertEqual(self.ini.get("Notice", "Iconic"), "0")
        self.assertIsNotNone(self.ini.get("Notice", "X"))
        # A second start hands its name over; the new notice window has only the new line.
        self.start_tovix(self.windir + "two.bmp")
        _, box = self.notice_list()
        lb = self.wait_lines(box, 1)
        self.assertEqual(lb["items"], ["ReadError   :two.bmp (%s)" % self.windir])

    def test_cancel_during_a_bitmap_read_is_a_user_aborted_line(self):
        # 8000 x 8000 true colour (a sparse file): about 5900 progress reports, each letting
        # messages through, some 2 s of reading here; the click, posted within 10 ms of the
        # progress window coming up, is seen mid-read.
        w, h = 8000, 8000
        stride = w * 3
        path = os.path.join(self.dir, "big.bmp")
        with open(path, "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 54 + stride * h, 0, 0, 54))
            f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, stride * h, 0, 0, 0, 0))
            f.truncate(54 + stride * h)
        prog = self.start_tovix(self.windir + "big.bmp")
        self.assertIsNotNone(self.probe.press("#32770", PROGRESS_CANCEL, timeout=60),
                             "no progress window with its Cancel button")
        _, box = self.notice_list()
        lb = self.wait_lines(box, 1)
        self.assertEqual(lb["items"], ["UserAborted :big.bmp (%s)" % self.windir])
        # The aborted picture got no window, and the program goes on.
        self.assertEqual(self.probe.find("TovixSMWPic"), [])
        self.exit_program(prog)
