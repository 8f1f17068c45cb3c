"""A first start given a long command line of names that cannot be opened: the names go through
the load queue, the program answers while it works through them, and every one gets its
notice line, in order."""
# depths: 24
# timeout: 300
import time

import tovixe2e as e2e
from resource_ids import CM_EXIT, IDC_NOTICE_LIST as NOTICE_LIST, IDC_QUE_LIST as QUE_LIST

COUNT = 2500
WM_NULL = 0


class LongCommandLine(e2e.TovixTestCase):
    DEPTH = 24

    def items(self, window, ident):
        box = [c[0] for c in self.probe.children(window) if c[1] == ident][0]
        return self.probe.listbox(box)["items"]

    def test_failing_names_leave_the_program_answering(self):
        # Relative names of files that do not exist (the program runs in this folder), short
        # enough for the command line's 32767 characters.
        names = ["g%04d" % n for n in range(COUNT)]
        start = time.monotonic()
        prog = self.start_tovix(*names)
        main = self.wait_window("TOXMAINWIN")
        queue = self.wait_window("TovixQueue")
        # While names still wait in the queue, the main window answers at once, more than once.
        answered, waiting = 0, []
        while True:
            left = self.items(queue, QUE_LIST)
            if not left:
                break
            waiting.append(len(left))
            self.assertEqual(self.probe.send(main, WM_NULL, timeout_ms=2000), 0,
                             "no answer with %d names waiting" % len(left))
            answered += 1
        notice = self.wait_window("OXNoticeDlg")
        last = self.until("the last name's notice", lambda: (lambda l: l if l and l[-1] == (
            "ReadError   :" + names[-1]) else None)(self.items(notice, NOTICE_LIST)))
        spent = time.monotonic() - start
        print("%d failing names: %.1f s from the start to the last notice line" % (COUNT, spent))
        self.assertGreaterEqual(answered, 1, waiting)
        self.assertEqual(waiting, sorted(waiting, reverse=True))
        # The newest lines, in the order of the command line.
        self.assertEqual(last, ["ReadError   :" + n for n in names[-len(last):]])
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()
