#!/bin/sh
# Small archives of every format the libarchive extractor reads, written by Debian's tools (and
# RAR archives of libarchive's source package): the fuzzer's seeds. No ISO 9660 image: its
# smallest is 370 KB, which would slow every run of the fuzzer.
set -e
out=$1
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" "$out.src"
mkdir -p "$out" "$out.src/sub"
cd "$out.src"
printf 'a text that is there twice, a text that is there twice\r\n' >sub/a.txt
printf 'b' >b.txt
LC_ALL=ja_JP.UTF-8 jlha a "$out/a.lzh" sub/a.txt b.txt >/dev/null
7z a -t7z -ms=on "$out/a.7z" sub/a.txt b.txt >/dev/null
tar --format=gnu -czf "$out/a.tar.gz" sub/a.txt b.txt
tar --format=pax -cJf "$out/a.tar.xz" sub/a.txt b.txt
tar --format=gnu -cjf "$out/a.tar.bz2" sub/a.txt b.txt
gcab -c -z "$out/a.cab" sub/a.txt b.txt
src=$("$here/../../scripts/debsrc" libarchive)/libarchive/test
for f in test_read_format_rar.rar test_read_format_rar5_multiple_files_solid.rar test_read_format_rar5_stored.rar; do
  python3 -W ignore -c 'import sys, uu; uu.decode(sys.argv[1], sys.argv[2])' "$src/$f.uu" "$out/${f#test_read_format_}"
done
rm -rf "$out.src"
