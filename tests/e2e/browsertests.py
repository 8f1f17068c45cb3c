"""Helpers of the tests that look at text browsers: a picture's Document popup, the browser's
client area on the screen, waiting until its text is drawn, the lines of text drawn, and the
clipboard's text."""

import pictures as pic


def same_text(clip, text):
    """Whether the clipboard holds text. Wine hands CF_TEXT through its X11 clipboard, which
    turns CR LF into LF on the way back; every other byte arrives as it was put there."""
    return clip is not None and clip.replace(b"\r\n", b"\n") == text.replace(b"\r\n", b"\n")


def ink_bands(rows):
    """How many bands of rows with dark ink the area holds: the lines of text drawn in it."""
    inked = [any(sum(p) < 3 * 110 for p in row) for row in rows]
    return sum(1 for i, ink in enumerate(inked) if ink and (i == 0 or not inked[i - 1]))


class BrowserChecks:
    """Mixed into a TovixTestCase."""

    def document_popup(self, picture):
        """(id, text, grayed) of the items of the picture window's Document popup, opened from
        its menu bar (Display/MenuBar 2) with the keyboard and closed again."""
        self.probe.foreground(picture)
        self.session.xdotool("key", "alt+d")
        popup = self.until("the Document popup opens", lambda: self.probe.find("#32768"))[0]
        items = [(m.id, m.text, m.grayed) for m in self.probe.menu(popup)]
        self.session.xdotool("key", "Escape", "Escape")
        self.until("the Document popup closes",
                   lambda: all(self.probe.info(h).get("visible") != "1" for h in self.probe.find("#32768")))
        return items

    def client_pixels(self, h, shot):
        cl, ct, cr, cb = self.probe.rect(h)["client"]
        screen = pic.Screen(self.screenshot(shot), self.session.tmp)
        return screen.area(cl, ct, cr, cb)

    def text_is_drawn(self, h, shot, shapes):
        """The client area of browser H once it shows light paper with more than SHAPES
        different marks on it."""
        area = []

        def drawn():
            area[:] = self.client_pixels(h, shot)
            return pic.light_share(area) > 0.5 and len(pic.glyph_shapes(area)) > shapes

        self.until("the text is drawn in the browser", drawn)
        return area
