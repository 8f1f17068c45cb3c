#!/bin/sh
# Small files of every format the stb filter reads, written by ImageMagick: the fuzzer's seeds.
set -e
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
convert -size 9x7 plasma:fractal -seed 1 src.ppm 2>/dev/null || convert -size 9x7 gradient:red-blue src.ppm
convert src.ppm PNG24:rgb.png
convert src.ppm -colors 5 PNG8:palette.png
convert src.ppm -colorspace Gray -depth 16 PNG:grey16.png
convert src.ppm -interlace PNG -alpha set -channel A -evaluate set 50% PNG32:alpha.png
convert src.ppm -colors 6 GIF:a.gif
convert src.ppm -quality 80 JPEG:a.jpg
convert src.ppm -quality 80 -interlace JPEG JPEG:progressive.jpg
convert src.ppm -colorspace Gray JPEG:grey.jpg
convert src.ppm -colorspace CMYK JPEG:cmyk.jpg
cjpeg -arithmetic -outfile arithmetic.jpg src.ppm
convert src.ppm -quality 80 WEBP:lossy.webp
convert src.ppm -alpha set -channel A -evaluate set 50% -define webp:lossless=true WEBP:alpha.webp
convert src.ppm TGA:a.tga
convert src.ppm -compress RLE TGA:rle.tga
convert src.ppm PSD:a.psd
convert src.ppm HDR:a.hdr
rm src.ppm
