"""Open/close cycles of pictures, catalogs, archives (the shipped ZIP extractor) and text
browsers bring the program's GDI objects, windows, menus, heaps and private bytes back to where
they were. (The long runs of the same: bench/soak/handoff.)"""
# depths: 24
# timeout: 400
import os

import leakcheck as lc
import tovixe2e as e2e


class OpenCloseCycles(lc.LeakChecks, e2e.TovixTestCase):
    DEPTH = 24

    def test_thirty_cycles_of_each_kind_bring_the_counts_back(self):
        v = self.viewer()
        cycles = lc.Cycles(v, os.path.join(self.session.tmp, "cycles"))
        for name, cycle in cycles.kinds():
            for _ in range(2):  # what a first open sets up once (caches, the plug-in) stays
                cycle()
            start = v.snapshot()
            for i in range(30):
                cycle()
            self.assertFlat(start, v.snapshot(), 2)
        self.exit(v)


if __name__ == "__main__":
    import unittest
    unittest.main()
