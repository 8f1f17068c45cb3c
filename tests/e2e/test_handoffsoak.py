"""Nothing lost and nothing kept: twenty second starts at once hand their pictures to the first
instance and end, and a few hundred DDE pokes of pictures and missing names open or report
every name with the program's GDI objects, windows, menus, heaps and private bytes flat. (The
long runs of the same: bench/soak/handoff; open/close cycles: test_openclosecycles.py.)"""
# depths: 24
# timeout: 400
import os

import leakcheck as lc
import tovixe2e as e2e


class HandOffSoak(lc.LeakChecks, e2e.TovixTestCase):
    DEPTH = 24

    def test_twenty_second_starts_at_once_hand_their_pictures_to_the_first_instance(self):
        v = self.viewer()
        d = os.path.join(self.session.tmp, "second")
        names = ["s%02d.bmp" % i for i in range(20)]
        starts = [self.start_tovix(p) for p in lc.pictures(d, names)]

        def captions():
            return {h: t.split(" (")[0] for h, t in self.probe.titles("TovixSMWPic").items()}

        self.until("all twenty pictures open", lambda: set(captions().values()) >= set(names), timeout=120)
        self.assertEqual(sorted(captions().values()), names)  # each once
        # All in the first instance; every second start handed over, ended with 0, and no
        # process of it is left.
        self.assertEqual({int(self.probe.info(h)["pid"]) for h in captions()},
                         {int(self.probe.info(v.main)["pid"])})
        self.assertEqual(self.probe.find("TOXMAINWIN"), [v.main])
        for p in starts:
            self.assertEqual(p.wait(60), 0)
        self.until("only the first instance left",
                   lambda: lc.tovix_processes(self.session.prefix) == [v.prog.pid], timeout=30)
        self.exit(v)

    def test_hundreds_of_pokes_open_or_report_every_name_with_the_counts_flat(self):
        v = self.viewer()
        d = os.path.join(self.session.tmp, "pokes")
        names = ["p%02d.bmp" % i for i in range(90)]
        paths = lc.pictures(d, names)
        missing = ["gone%d.bmp" % i for i in range(10)]
        pokes = paths[:45] + [e2e.winpath(os.path.join(d, m)) for m in missing] + paths[45:]
        figures = []
        for batch in range(3):
            opened, reported, lost, acked = v.hand_over(pokes, names, missing, timeout=60)
            self.assertEqual((opened, reported, lost, acked), (90, 10, 0, 100), batch)
            self.assertTrue(v.settle(), batch)
            figures.append(v.snapshot())
        # After the first hundred the program holds no more for each further hundred.
        # (Before the toolbar of each picture was destroyed with its clean-up, each picture left
        # its drop target registered: 440 bytes, 6 % of the heap for each hundred.)
        self.assertFlat(figures[0], figures[-1], 2)
        self.exit(v)


if __name__ == "__main__":
    import unittest
    unittest.main()
