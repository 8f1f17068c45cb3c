#!/bin/sh
# Writes the archives the libarchive extractor is tested on into OUT, made by Debian's own tools
# from the files in OUT/src: LZH (jlha), 7z (p7zip, solid), TAR plain and with gzip, bzip2 and
# xz (tar), CAB (gcab), ISO 9660 with Rock Ridge and Joliet (xorriso), and RAR 4 and 5 from the
# test archives of libarchive's Debian source package (no free tool writes RAR).
#   make_archives.sh OUT
set -eu
out=${1:?usage: make_archives.sh OUT}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/src/sub/deep"
cd "$out/src"
convert -size 9x7 gradient:red-blue -type TrueColor BMP3:top.bmp
convert -size 20x10 pattern:checkerboard -type TrueColor BMP3:sub/pic.bmp
printf 'About the pictures\r\nshot in the morning\r\n' >sub/deep/note.txt
# Incompressible bytes, so that a member spans many blocks of every format.
python3 -c 'import random,sys; r=random.Random(5); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(300000)))' >sub/noise.bin
# Two kanji (jlha stores them in Shift-JIS, the Unicode formats in UTF-8) and a Latin letter.
utf8=$(printf '\346\227\245\346\234\254').txt
latin=$(printf 'caf\303\251').txt
printf 'nihon' >"$utf8"
printf 'latin' >"$latin"
touch -d 2024-05-06T07:08:10 top.bmp sub/pic.bmp sub/deep/note.txt sub/noise.bin "$utf8" "$latin"
common="top.bmp sub/pic.bmp sub/deep/note.txt sub/noise.bin"

LC_ALL=ja_JP.UTF-8 jlha a ../a.lzh $common "$utf8" >/dev/null
LC_ALL=C.UTF-8 7z a -t7z -ms=on ../a.7z $common "$utf8" "$latin" >/dev/null
tar --format=gnu -cf ../a.tar $common
tar --format=pax -cf ../pax.tar $common "$utf8" "$latin"
tar --format=gnu -czf ../a.tar.gz $common
tar --format=gnu -cjf ../a.tar.bz2 $common
tar --format=gnu -cJf ../a.tar.xz $common
gcab -c -z ../a.cab $common
xorriso -as mkisofs -quiet -R -J -graft-points -o ../a.iso top.bmp=top.bmp sub=sub "$utf8=$utf8" 2>/dev/null

src=$("$here/../../../scripts/debsrc" libarchive)/libarchive/test
for f in test_read_format_rar.rar test_read_format_rar5_multiple_files_solid.rar test_read_format_rar5_stored.rar \
         test_read_format_rar_encryption_data.rar; do
  python3 -W ignore -c 'import sys, uu; uu.decode(sys.argv[1], sys.argv[2])' "$src/$f.uu" "../${f#test_read_format_}"
done

# Hostile TARs: names that reach outside the archive, a member that declares 4 GB, a size that
# lies (more than the data there), and 10 000 members.
python3 - "$out" <<'PY'
import io, sys, tarfile
out = sys.argv[1]
def add(t, name, data, size=None):
    info = tarfile.TarInfo(name)
    info.size = len(data) if size is None else size
    info.mtime = 1714979290
    t.addfile(info, io.BytesIO(data) if size is None else None)
with tarfile.open(out + "/names.tar", "w", format=tarfile.GNU_FORMAT) as t:
    for name in ("../up.txt", "/abs/root.txt", "C:/drive.txt", "a/../../b/twice.txt", "./plain.txt"):
        add(t, name, name.encode())
with tarfile.open(out + "/many.tar", "w", format=tarfile.GNU_FORMAT) as t:
    for i in range(10000):
        add(t, "m/%05d.txt" % i, b"%d" % i)
raw = io.BytesIO()
with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as t:
    add(t, "small.txt", b"small")
    add(t, "huge.bin", b"x" * 512)
data = bytearray(raw.getvalue())
at = data.index(b"huge.bin")
data[at + 124:at + 136] = b"%011o\0" % (4 << 30)   # 4 GB declared, 512 bytes there
head = (data[at:at + 148] + b" " * 8 + data[at + 156:at + 512])
data[at + 148:at + 156] = b"%06o\0 " % sum(head)
open(out + "/huge.tar", "wb").write(bytes(data))
raw = io.BytesIO()
with tarfile.open(fileobj=raw, mode="w", format=tarfile.GNU_FORMAT) as t:
    add(t, "liar.txt", b"short")
data = bytearray(raw.getvalue())
data[124:136] = b"%011o\0" % 100000                 # 100000 declared, 5 bytes and the padding there
head = data[:148] + b" " * 8 + data[156:512]
data[148:156] = b"%06o\0 " % sum(head)
open(out + "/liar.tar", "wb").write(bytes(data))
PY
