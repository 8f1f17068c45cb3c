"""Small uncompressed BMP files made at test time."""
import struct


def write_bmp24(path, width, height):
    """A 24-bit bottom-up BMP of WIDTH x HEIGHT with a diagonal colour ramp; returns PATH."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height if height <= 256 else 256):
        row = bytes(((x + y) * 5 + c * 80) & 255 for x in range(width) for c in range(3))
        rows.append(row + b"\0" * (stride - width * 3))
    # Large pictures repeat the first 256 rows, which keeps making them fast.
    data = b"".join(rows[y % len(rows)] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        f.write(data)
    return path
