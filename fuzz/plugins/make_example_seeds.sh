#!/bin/sh
# Small Sun raster files of each depth and type, written by ImageMagick and netpbm: the seeds of
# the example plug-in's fuzzer.
set -e
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
convert -size 9x7 gradient:red-blue src.ppm
convert src.ppm SUN:rgb.ras
convert src.ppm -colors 5 SUN:palette.ras
convert src.ppm -alpha set -channel A -evaluate set 50% SUN:alpha.ras
pnmtorast -standard src.ppm > bgr.ras 2>/dev/null
convert src.ppm -colors 5 ppm:- | pnmtorast > rle8.ras 2>/dev/null
convert src.ppm -colorspace Gray pgm:- | pnmtorast > grey.ras 2>/dev/null
convert src.ppm -monochrome pbm:- | pnmtorast > rle1.ras 2>/dev/null
convert src.ppm -monochrome pbm:- | pnmtorast -standard > mono.ras 2>/dev/null
rm src.ppm
