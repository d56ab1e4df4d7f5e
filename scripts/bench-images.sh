#!/usr/bin/env bash
# Makes the wallpapers that the preview benchmark reads, once, with ImageMagick: photo-like
# pictures (smooth structure with strong grain, so that the entropy-coded data is as heavy as
# in a noisy photograph) as JPEG at 1920 x 1080, 3840 x 2160 and 7680 x 4320, and the 4K one
# also as JPEG 2000 and as an uncompressed 24-bit BMP. Nothing of this is committed.
# Usage: bench-images.sh <folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
stamp=.vistrel-bench-images-1
[ -f "$stamp" ] && exit 0

echo "bench-images: making test wallpapers in $out (about a minute, once)"
convert -seed 7 -size 1920x1080 plasma:fractal -blur 0x2 base.png
for size in 1920x1080 3840x2160 7680x4320; do
  convert base.png -resize "${size}!" -seed 11 -attenuate 0.8 +noise Gaussian -quality 90 \
    -sampling-factor 2x2 "photo-$size.jpg"
done
convert photo-3840x2160.jpg -define jp2:rate=10 photo-3840x2160.jp2
convert photo-3840x2160.jpg -type TrueColor bmp3:photo-3840x2160.bmp
rm -f base.png
touch "$stamp"
