"""tovix.exe under Wine: the minimised main window, the Exit command, the DDE hand-off."""
# depths: 24 8
# timeout: 600
import os
import tempfile
import unittest

import bmpfixture
import leakcheck
import tovixe2e as e2e

SAMPLES = os.path.join(e2e.ROOT, "samples")
from resource_ids import CM_EXIT
SC_CLOSE = 0xF060


def sample(name):
    return e2e.winpath(os.path.join(SAMPLES, name))


class StartUpOn24Bits(e2e.TovixTestCase):
    DEPTH = 24

    def test_minimised_main_window_and_exit_command(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        info = self.probe.info(main)
        self.assertEqual(info["iconic"], "1")
        self.assertEqual(self.probe.caption(main), "Tovix")
        sysmenu = self.probe.menu(main, system=True)
        self.assertIn(SC_CLOSE, [m.id for m in e2e.flatten(sysmenu)])
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(30), 0)
        self.assertEqual(self.probe.find("TOXMAINWIN"), [])

    def test_second_start_hands_off_and_ends(self):
        first = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              sample("sunset-24.bmp"))
        self.assertTrue(connected)
        self.assertEqual(acks, [True])
        for args in ([sample("tiles-8.bmp"), sample("stripes.ppm")], []):
            second = self.start_tovix(*args)
            self.assertEqual(second.wait(30), 0, args)
            self.assertEqual(self.probe.find("TOXMAINWIN"), [main], args)
        self.assertTrue(first.running())
        # Every name handed over opened in the first instance.
        for caption in ("sunset-24.bmp (160x120x24)", "tiles-8.bmp (192x144x8)", "stripes.ppm (96x64x24)"):
            self.assertTrue(self.probe.wait("TovixSMWPic", caption, 60), caption)
        self.probe.close(main)
        self.assertEqual(first.wait(30), 0)

    def test_twenty_starts_at_once_make_one_instance_with_every_picture(self):
        # What a file manager does when twenty pictures are opened together: no viewer runs,
        # every start looks for one at the same moment. Exactly one becomes the viewer.
        d = tempfile.mkdtemp(prefix="m", dir=self.session.tmp)
        names = ["p%02d.bmp" % i for i in range(20)]
        for n in names:
            bmpfixture.write_bmp24(os.path.join(d, n), 40, 30)
        starts = [self.start_tovix(e2e.winpath(os.path.join(d, n))) for n in names]

        def captions():
            return {self.probe.caption(h).split(" (")[0] for h in self.probe.find("TovixSMWPic")}

        self.until("all twenty pictures open", lambda: captions() >= set(names), timeout=120)
        mains = self.probe.find("TOXMAINWIN")
        self.assertEqual(len(mains), 1)
        viewer = int(self.probe.info(mains[0])["pid"])
        self.assertEqual({int(self.probe.info(h)["pid"]) for h in self.probe.find("TovixSMWPic")},
                         {viewer})
        self.assertEqual(sorted(captions()), names)  # each once
        # Every other start handed its name over and ended with 0.
        self.until("the other starts ended", lambda: sum(p.running() for p in starts) == 1)
        running = [p for p in starts if p.running()]
        for p in starts:
            if p is not running[0]:
                self.assertEqual(p.wait(60), 0)
        self.probe.command(mains[0], CM_EXIT)
        self.assertEqual(running[0].wait(60), 0)
        # Nothing of any start is left running in the prefix.
        self.until("no tovix.exe left", lambda: leakcheck.tovix_processes(self.session.prefix) == [], timeout=30)


class StartUpOn8Bits(e2e.TovixTestCase):
    DEPTH = 8

    def test_starts_on_a_256_colour_display(self):
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        self.assertEqual(self.probe.info(main)["iconic"], "1")
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(30), 0)


if __name__ == "__main__":
    unittest.main()
