"""The README's run command without a display: the viewer starts on the samples, a screenshot
shows each sample in its window, and the program ends cleanly."""
# depths: run
# timeout: 300
import os
import subprocess
import sys
import tempfile
import unittest

import pictures as pic
import tovixe2e as e2e


def rgb_pixels(path, tmp):
    """(width, height, top-down rows of (r, g, b)) of a picture file, as ImageMagick reads it."""
    size = subprocess.run(["/usr/bin/convert", path, "-format", "%w %h", "info:"],
                          capture_output=True, text=True, check=True, timeout=60).stdout
    w, h = (int(v) for v in size.split())
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True, timeout=60).stdout
    return w, h, [[tuple(raw[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def depth(path):
    """The bits per pixel a picture file holds (a PPM file is true colour)."""
    with open(path, "rb") as f:
        head = f.read(30)
    return int.from_bytes(head[28:30], "little") if head[:2] == b"BM" else 24


class RunCommand(unittest.TestCase):
    def test_headless_run_writes_a_screenshot_of_the_samples(self):
        samples = os.path.join(e2e.ROOT, "samples")
        files = sorted(os.path.join(samples, f) for f in os.listdir(samples))
        with tempfile.TemporaryDirectory() as tmp:
            shot, listing = os.path.join(tmp, "shot.png"), os.path.join(tmp, "windows.txt")
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            done = subprocess.run([sys.executable, os.path.join(e2e.HERE, "tovixe2e.py"), "run",
                                   "--screenshot", shot, "--windows", listing] + files, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=240)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
            self.assertEqual(done.stdout.decode().strip(), shot)
            with open(listing, encoding="utf-8") as f:
                windows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
            pictures = [(w[1], tuple(map(int, w[2:6])), tuple(map(int, w[6:10])))
                        for w in windows if w[0] == "TovixSMWPic"]
            others = [tuple(map(int, w[2:6])) for w in windows if w[0] != "TovixSMWPic"]
            screen = pic.Screen(shot, tmp)
            # Every sample opened in a window of its own, which shows its pixels wherever no
            # other window lies over it.
            for path in files:
                name = os.path.basename(path)
                with self.subTest(name):
                    mine = [i for i, p in enumerate(pictures) if p[0].startswith(name + " (")]
                    self.assertEqual(len(mine), 1, "the window of %s among %r" % (name, windows))
                    caption, _, (cl, ct, cr, cb) = pictures[mine[0]]
                    w, h, px = rgb_pixels(path, tmp)
                    self.assertEqual(caption, "%s (%dx%dx%d)" % (name, w, h, depth(path)))
                    # The window fits the picture; one narrower than the smallest window
                    # is centred on black.
                    cw, ch = cr - cl, cb - ct
                    self.assertEqual(ch, h, "client height of %s" % name)
                    self.assertTrue(w <= cw < w + 40, "client width %d of %s" % (cw, name))
                    ox = (cw - w + 1) >> 1
                    above = [p[1] for p in pictures[:mine[0]]] + others
                    seen = 0
                    for y in range(ch):
                        for x in range(cw):
                            sx, sy = cl + x, ct + y
                            if any(l <= sx < r and t <= sy < b for l, t, r, b in above):
                                continue
                            want = px[y][x - ox] if 0 <= x - ox < w else (0, 0, 0)
                            self.assertEqual(screen.pixel(sx, sy), want,
                                             "%s: pixel (%d, %d) of the client area" % (name, x, y))
                            seen += 1
                    self.assertGreater(seen, 200, "pixels of %s in sight" % name)

    def test_a_users_prefix_gets_the_fonts_the_tests_use(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "user-prefix")
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            cmd = [sys.executable, os.path.join(e2e.HERE, "tovixe2e.py"), "fonts", prefix]
            done = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=400)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
            e2e._run([e2e.WINESERVER, "-w"], e2e.base_env(prefix), 60)
            fonts = os.listdir(os.path.join(prefix, "drive_c", "windows", "Fonts"))
            self.assertIn("marlett.ttf", [f.lower() for f in fonts])
            with open(os.path.join(prefix, "system.reg"), encoding="utf-8", errors="replace") as f:
                reg = f.read()
            self.assertIn('"MS UI Gothic"="VL PGothic"', reg)


if __name__ == "__main__":
    unittest.main()
