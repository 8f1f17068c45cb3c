"""The README's run command without a display: the viewer starts on the samples, a screenshot
shows it, and the program ends cleanly."""
# depths: run
# timeout: 300
import os
import subprocess
import sys
import tempfile
import unittest

import tovixe2e as e2e


class RunCommand(unittest.TestCase):
    def test_headless_run_writes_a_screenshot_of_the_samples(self):
        samples = os.path.join(e2e.ROOT, "samples")
        files = sorted(os.path.join(samples, f) for f in os.listdir(samples))
        with tempfile.TemporaryDirectory() as tmp:
            shot = os.path.join(tmp, "shot.png")
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            done = subprocess.run([sys.executable, os.path.join(e2e.HERE, "tovixe2e.py"), "run",
                                   "--screenshot", shot] + files, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
            self.assertEqual(done.stdout.decode().strip(), shot)
            # Every sample opened in a window of its own: the screen holds their pixels.
            colours = subprocess.run(["/usr/bin/convert", shot, "-format", "%k", "info:"],
                                     stdout=subprocess.PIPE, timeout=60, check=True)
            self.assertGreater(int(colours.stdout), 200)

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
