"""The load queue: shown only while names wait; Stop/Start, Step, First and Cancel."""
# depths: 24
import os
import time

import tovixe2e as e2e

from resource_ids import CM_EXIT, IDC_NOTICE_LIST as NOTICE_LIST
from resource_ids import IDC_QUE_CANCEL as QUE_CANCEL, IDC_QUE_FIRST as QUE_FIRST, IDC_QUE_LIST as QUE_LIST
from resource_ids import IDC_QUE_START as QUE_START, IDC_QUE_STEP as QUE_STEP
LB_SETCURSEL = 0x186


class LoadQueue(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "q%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)
        self.windir = e2e.winpath(self.dir) + "\\"

    def child(self, parent, ident):
        found = [c for c in self.probe.children(parent) if c[1] == ident]
        self.assertEqual(len(found), 1, self.probe.children(parent))
        return found[0]


    def visible(self, hwnd):
        return self.probe.info(hwnd)["visible"] == "1"

    def queue_items(self, queue):
        return self.probe.listbox(self.child(queue, QUE_LIST)[0])["items"]

    def notice_items(self):
        notice = self.probe.find("OXNoticeDlg")
        if not notice:
            return []
        return self.probe.listbox(self.child(notice[0], NOTICE_LIST)[0])["items"]

    def failed(self, name):
        return "ReadError   :%s (%s)" % (name, self.windir)

    def poke(self, *names):
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              *[self.windir + n for n in names])
        self.assertTrue(connected)
        self.assertEqual(acks, [True] * len(names))

    def start_idle(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        queue = self.wait_window("TovixQueue")
        self.assertEqual(self.probe.caption(queue), "Queue")
        self.assertFalse(self.visible(queue))
        return prog, main, queue

    def test_names_open_in_order_and_the_queue_hides_when_done(self):
        prog, main, queue = self.start_idle()
        self.poke("one.bmp")
        self.until("one line", lambda: len(self.notice_items()) == 1)
        self.assertFalse(self.visible(queue))
        self.poke("a.bmp", "b.bmp", "c.bmp")
        self.until("four lines", lambda: len(self.notice_items()) == 4)
        self.assertEqual(self.notice_items(),
                         [self.failed(n) for n in ("one.bmp", "a.bmp", "b.bmp", "c.bmp")])
        self.until("queue hidden", lambda: not self.visible(queue))
        self.assertEqual(self.queue_items(queue), [])

        # Its place and state are written when the program ends.
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)
        saved = self.ini.read().get("Que", {})
        self.assertEqual(saved.get("Iconic"), "0")
        self.assertEqual((saved.get("X"), saved.get("Y"), saved.get("W"), saved.get("H")),
                         ("684", "518", "300", "200"))  # the defaults on a 1024x768 screen

    def test_close_box_hides_the_queue_and_keeps_its_names(self):
        _, _, queue = self.start_idle()
        start = self.child(queue, QUE_START)[0]
        self.probe.command(queue, QUE_START)  # stop
        self.until("START shown", lambda: self.probe.caption(start) == "START")
        self.poke("a.bmp", "b.bmp")
        self.until("queue shown", lambda: self.visible(queue))
        self.probe.close(queue)
        self.until("queue hidden", lambda: not self.visible(queue))
        self.assertEqual(self.probe.find("TovixQueue"), [queue])
        self.assertEqual(len(self.queue_items(queue)), 2)
        # Start runs what waited.
        self.probe.command(queue, QUE_START)
        self.until("both opened", lambda: len(self.notice_items()) == 2)

    def test_stopped_queue_step_first_and_cancel(self):
        _, _, queue = self.start_idle()
        start = self.child(queue, QUE_START)[0]
        step = self.child(queue, QUE_STEP)[0]
        first = self.child(queue, QUE_FIRST)[0]
        cancel = self.child(queue, QUE_CANCEL)[0]
        box = self.child(queue, QUE_LIST)[0]
        self.assertEqual([self.probe.caption(h) for h in (start, step, cancel, first)],
                         ["STOP", "STEP", "CANCEL ALL", "FIRST"])

        self.probe.command(queue, QUE_START)  # stop
        self.until("START shown", lambda: self.probe.caption(start) == "START")
        self.poke("a.bmp", "b.bmp", "c.bmp", "d.bmp")
        self.until("queue shown", lambda: self.visible(queue))
        self.until("four waiting", lambda: len(self.queue_items(queue)) == 4)
        self.assertEqual(self.queue_items(queue), [self.windir + n for n in "a.bmp b.bmp c.bmp d.bmp".split()])
        self.assertEqual(self.notice_items(), [])

        # Step with nothing selected opens the first name.
        self.probe.command(queue, QUE_STEP)
        self.until("a opened", lambda: self.notice_items() == [self.failed("a.bmp")])
        self.assertEqual(len(self.queue_items(queue)), 3)
        self.assertEqual(self.probe.info(step)["enabled"], "1")
        self.assertEqual(self.probe.info(first)["enabled"], "0")

        # First on the second entry moves it to the top.
        self.probe.send(box, LB_SETCURSEL, 1)
        self.probe.command(queue, QUE_FIRST)
        self.until("c first", lambda: self.queue_items(queue)[0] == self.windir + "c.bmp")
        self.assertEqual(self.queue_items(queue), [self.windir + n for n in ("c.bmp", "b.bmp", "d.bmp")])
        self.assertEqual(self.probe.caption(cancel), "CANCEL")
        self.assertEqual(self.probe.info(first)["enabled"], "1")

        # Step opens the selected entry.
        self.probe.send(box, LB_SETCURSEL, 2)
        self.probe.command(queue, QUE_STEP)
        self.until("d opened", lambda: len(self.notice_items()) == 2)
        self.assertEqual(self.notice_items()[-1], self.failed("d.bmp"))
        self.assertEqual(self.queue_items(queue), [self.windir + n for n in ("c.bmp", "b.bmp")])

        # Cancel with a selection removes that entry; without one it empties the list.
        self.probe.send(box, LB_SETCURSEL, 1)
        self.probe.command(queue, QUE_CANCEL)
        self.until("b removed", lambda: self.queue_items(queue) == [self.windir + "c.bmp"])
        self.probe.send(box, LB_SETCURSEL, 0xFFFFFFFF)
        self.probe.command(queue, QUE_CANCEL)
        self.until("queue hidden", lambda: not self.visible(queue))
        self.assertEqual(self.queue_items(queue), [])

        # Still stopped: new names wait; Start opens them all.
        self.poke("e.bmp", "f.bmp")
        self.until("two waiting", lambda: len(self.queue_items(queue)) == 2)
        self.assertTrue(self.visible(queue))
        self.probe.command(queue, QUE_START)
        self.until("all opened", lambda: len(self.notice_items()) == 4)
        self.assertEqual(self.notice_items()[2:], [self.failed("e.bmp"), self.failed("f.bmp")])
        self.until("queue hidden", lambda: not self.visible(queue))
        self.assertEqual(self.probe.caption(start), "STOP")
        self.assertEqual(self.probe.info(step)["enabled"], "0")
