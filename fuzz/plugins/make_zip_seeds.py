#!/usr/bin/env python3
"""Small ZIP archives of each kind the extractor reads, written by Python's zipfile: the fuzzer's
seeds."""
import io
import os
import shutil
import sys
import zipfile

out = sys.argv[1]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
text = b"".join(b"line %d of a small text\n" % i for i in range(40))


def write(name, build, front=b""):
    buf = io.BytesIO()
    build(buf)
    with open(os.path.join(out, name), "wb") as f:
        f.write(front + buf.getvalue())


def plain(buf, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(buf, "w", method) as z:
        z.writestr("a.txt", text)
        z.writestr("sub/", b"")
        z.writestr("sub/b.bin", bytes(range(256)))
        z.writestr("caf\u00e9.txt", b"x")


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in, so it writes data descriptors."""
    def __init__(self, buf):
        self.buf = buf

    def writable(self):
        return True

    def write(self, b):
        return self.buf.write(b)


write("deflated.zip", plain)
write("stored.zip", lambda b: plain(b, zipfile.ZIP_STORED))
write("descriptor.zip", lambda b: plain(Unseekable(b)))
write("empty.zip", lambda b: zipfile.ZipFile(b, "w").close())
write("sfx.zip", plain, front=b"MZ" + bytes(3000))
