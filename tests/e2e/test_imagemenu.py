"""The Image menu offers only what can be done to the picture: a 1-bit picture can be flipped,
but Mirror and Rotate are grayed, on the screen as in the menu's states."""
# depths: 24
# timeout: 240
import os
import struct
import tempfile

import bmpfixture
import pictures
import tovixe2e as e2e
from resource_ids import CM_EXIT, CM_FLIP, CM_MIRROR, CM_ROTATECCW, CM_ROTATECW


def write_bmp1(path, width, height):
    """A 1-bit BMP of stripes, black and white; returns PATH."""
    stride = ((width + 31) // 32) * 4
    data = b"".join(bytes([0xCC if y & 4 else 0x33]) * stride for y in range(height))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 62 + len(data), 0, 0, 62))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(data), 2835, 2835, 2, 2))
        f.write(b"\0\0\0\0\xff\xff\xff\0" + data)
    return path


def text_bands(rows, background):
    """(first row, last row) of each run of rows holding anything but BACKGROUND."""
    bands, top = [], None
    for y, row in enumerate(rows + [[background]]):
        marked = any(p != background for p in row)
        if marked and top is None:
            top = y
        elif not marked and top is not None:
            bands.append((top, y))
            top = None
    return bands


def parent_rotate_grayed(items):
    """Whether the Image popup's Rotate popup is grayed."""
    return [m for m in items if m.kind == "popup"][0].grayed


class ImageMenu(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="i", dir=self.session.tmp)

    def image_popup(self, path):
        """Opens PATH, brings up the Image popup through the right button's menu; the picture
        window, the popup's items and the popup's rows on the screen."""
        prog = self.start_tovix(e2e.winpath(path))
        main = self.wait_window("TOXMAINWIN")
        pic = self.wait_window("TovixSMWPic", timeout=30)
        self.addCleanup(self.end, prog, main)
        left, top, right, bottom = self.probe.rect(pic)["client"]
        self.session.xdotool("mousemove", left + 20, top + 20, "click", "3")
        self.wait_window("#32768", timeout=10)
        self.session.xdotool("key", "i")

        def image():
            for h in self.probe.find("#32768"):
                if self.probe.info(h).get("visible") != "1":
                    continue
                items = self.probe.menu(h) or []
                if items and items[0].id == CM_FLIP:
                    return h, items
            return None
        popup, items = self.until("the Image popup", image, timeout=20)
        l, t, r, b = self.probe.rect(popup)["window"]
        screen = pictures.Screen(self.screenshot("image-menu-%s" % os.path.basename(path)), self.session.tmp)
        # Inside the popup's border, left of the submenu arrow.
        rows = screen.area(l + 3, t + 3, r - 24, b - 3)
        self.session.xdotool("key", "Escape", "Escape")
        return pic, items, rows

    def end(self, prog, main):
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def check(self, path, can_turn):
        pic, items, rows = self.image_popup(path)
        states = {m.id: m.grayed for m in e2e.flatten(items) if m.kind == "item"}
        self.assertEqual({i: states[i] for i in (CM_FLIP, CM_MIRROR, CM_ROTATECCW, CM_ROTATECW)},
                         {CM_FLIP: False, CM_MIRROR: not can_turn, CM_ROTATECCW: not can_turn,
                          CM_ROTATECW: not can_turn})
        # Flip, Mirror, Rotate, the separator, Concate. An item that can be chosen is drawn in
        # black, or white on the highlight (Flip is highlighted as the popup opens); a grayed one
        # in the gray of disabled text only.
        colours = {}
        for row in rows:
            for p in row:
                colours[p] = colours.get(p, 0) + 1
        background = max(colours, key=colours.get)
        bands = text_bands(rows, background)
        self.assertEqual(len(bands), 5, bands)
        chosen = []
        for a, z in bands:
            band = [p for row in rows[a:z] for p in row]
            highlighted = sum(p != background for p in band) > len(band) // 2
            chosen.append(highlighted or (0, 0, 0) in band)
        self.assertEqual([chosen[0], chosen[1], chosen[2], chosen[4]], [True, can_turn, can_turn, True])
        self.assertTrue(parent_rotate_grayed(items) != can_turn)

    def test_one_bit_picture_grays_mirror_and_rotate(self):
        self.check(write_bmp1(os.path.join(self.dir, "mono.bmp"), 64, 48), can_turn=False)

    def test_true_colour_picture_offers_them(self):
        self.check(bmpfixture.write_bmp24(os.path.join(self.dir, "rgb.bmp"), 64, 48), can_turn=True)


if __name__ == "__main__":
    import unittest
    unittest.main()
