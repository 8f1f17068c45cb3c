"""The concatenation dialog: its lists offer pictures of the same depth, its preview shows the two
thumbnails in the chosen arrangement, and OK joins them; undo gives both pictures back."""
# depths: 24
# timeout: 400

import pictures as pic
import picturetests
import tovixe2e as e2e

from resource_ids import (CM_CONCATE, CM_REDO, CM_UNDO, IDC_CONCAT_FIRST,
                          IDC_CONCAT_HORIZONTAL, IDC_CONCAT_OK, IDC_CONCAT_PREVIEW, IDC_CONCAT_SECOND)

BM_CLICK = 0x00F5
RED, BLUE = (220, 30, 30), (30, 30, 220)


def solid(w, h, colour):
    return [[colour] * w for _ in range(h)]


def near(p, colour):
    return all(abs(a - b) < 40 for a, b in zip(p, colour))


class ConcatDialog(picturetests.PictureCase):
    DEPTH = 24
    PREFIX = "c"

    def preview(self, dlg, name):
        """The preview box's pixels, top-down rows."""
        box = [h for h, cid, cls, _ in self.probe.children(dlg) if cid == IDC_CONCAT_PREVIEW][0]
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        return screen.area(*self.probe.rect(box)["window"])

    def test_lists_preview_join_and_undo(self):
        rows1 = pic.write_bmp(self.path("pic_1.bmp"), 64, 48, 24, solid(64, 48, RED))
        rows2 = pic.write_bmp(self.path("pic_2.bmp"), 48, 20, 24, solid(48, 20, BLUE))
        pic.write_bmp(self.path("gray.bmp"), 16, 16, 8, solid(16, 16, 3), [(i, i, i) for i in range(256)])
        prog, wins = self.open("pic_1.bmp", "pic_2.bmp", "gray.bmp")
        first = wins["pic_1.bmp"]
        self.probe.command(first, CM_CONCATE)  # posted: the dialog is modal
        dlg = self.wait_window("#32770", "Concatenation", timeout=30)
        controls = {cid: h for h, cid, cls, _ in self.probe.children(dlg)}
        lists = self.probe.combo(controls[IDC_CONCAT_FIRST]), self.probe.combo(controls[IDC_CONCAT_SECOND])
        captions = {n: self.probe.caption(h) for n, h in wins.items()}
        self.assertEqual(sorted(lists[0]["items"]), sorted(captions.values()))
        self.assertEqual(lists[0]["items"][lists[0]["sel"]], captions["pic_1.bmp"])
        # Only pictures of the same depth can be joined; the other one is preselected.
        self.assertEqual(sorted(lists[1]["items"]), sorted([captions["pic_1.bmp"], captions["pic_2.bmp"]]))
        self.assertEqual(lists[1]["items"][lists[1]["sel"]], captions["pic_2.bmp"])

        # "Virtical": the first picture's thumbnail above the middle, the second's below it.
        def arranged(horizontal):
            box = self.preview(dlg, "concat-preview")
            h, w = len(box), len(box[0])
            if horizontal:
                return near(box[h // 2][w // 2 - 3], RED) and near(box[h // 2][w // 2 + 3], BLUE)
            return near(box[h // 2 - 3][w // 2], RED) and near(box[h // 2 + 3][w // 2], BLUE)
        self.until("thumbnails one above the other", lambda: arranged(False))
        self.probe.send(controls[IDC_CONCAT_HORIZONTAL], BM_CLICK)
        self.until("thumbnails side by side", lambda: arranged(True))

        self.assertIsNotNone(self.probe.press("#32770", IDC_CONCAT_OK))
        self.until("second picture closed", lambda: "pic_2.bmp" not in self.picture_windows(["pic_2.bmp"]))
        self.until("joined caption", lambda: self.probe.caption(first) == "pic (112x48x24)")
        joined = self.copy(first)
        self.assertEqual((joined.width, joined.height), (112, 48))
        # The second picture's top row at the top, right of the first.
        self.assertEqual(joined.row(47)[64 * 3:64 * 3 + 3], bytes((BLUE[2], BLUE[1], BLUE[0])))
        self.assertEqual(joined.row(0)[64 * 3:64 * 3 + 3], b"\0\0\0")

        self.probe.command(first, CM_UNDO, send=True)
        self.until("second picture back", lambda: "pic_2.bmp" in self.picture_windows(["pic_2.bmp"]))
        back = self.picture_windows(["pic_2.bmp"])["pic_2.bmp"]
        self.assertEqual(self.probe.caption(back), captions["pic_2.bmp"])
        self.assertEqual(self.copy(back).rows(), rows2)
        self.assertEqual(self.copy(first).rows(), rows1)
        self.assertEqual(self.probe.caption(first), captions["pic_1.bmp"])

        self.probe.command(first, CM_REDO, send=True)
        self.until("joined again", lambda: "pic_2.bmp" not in self.picture_windows(["pic_2.bmp"]))
        self.assertEqual(self.copy(first).rows(), joined.rows())
        self.exit(prog)

    def test_pictures_with_long_captions_join(self):
        # Captions longer than the 63 bytes a list shows of them.
        names = ["%s_%d.bmp" % ("a_picture_of_the_long_summer_evening_by_the_river", n) for n in (1, 2)]
        pic.write_bmp(self.path(names[0]), 64, 48, 24, solid(64, 48, RED))
        pic.write_bmp(self.path(names[1]), 48, 20, 24, solid(48, 20, BLUE))
        prog, wins = self.open(*names)
        first = wins[names[0]]
        self.assertGreater(len(self.probe.caption(first)), 63)
        self.probe.command(first, CM_CONCATE)
        dlg = self.wait_window("#32770", "Concatenation", timeout=30)
        controls = {cid: h for h, cid, cls, _ in self.probe.children(dlg)}
        second = self.probe.combo(controls[IDC_CONCAT_SECOND])
        self.assertEqual(len(second["items"][second["sel"]]), 63)
        self.assertIsNotNone(self.probe.press("#32770", IDC_CONCAT_OK))
        self.until("second picture closed", lambda: names[1] not in self.picture_windows([names[1]]))
        joined = self.copy(first)
        self.assertEqual((joined.width, joined.height), (112, 48))
        self.assertEqual(joined.row(47)[64 * 3:64 * 3 + 3], bytes((BLUE[2], BLUE[1], BLUE[0])))
        self.exit(prog)
