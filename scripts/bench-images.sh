#!/usr/bin/env bash
# Makes the wallpapers that the preview benchmark reads, once, with ImageMagick: photo-like
# pictures (smooth structure with strong grain, so that the entropy-coded data is as heavy as
# in a noisy photograph) as JPEG at 1920 x 1080, 3840 x 2160 and 7680 x 4320, and the 4K one
# also as JPEG 2000 and as an uncompressed 24-bit BMP; then progressive JPEGs with their
# baseline twins; PNG wallpapers at 4K (plain and interlaced) and 8K; and theme packs of about
# 40 MB of 4K JPEGs. Nothing of this is committed.
# Usage: bench-images.sh <folder>
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
stamp=.vistrel-bench-images-1
if [ ! -f "$stamp" ]; then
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
fi

# Progressive JPEGs at 8K (4:2:0), 10K (4:4:4) and 16K (4:2:0), each with its baseline twin:
# jpegtran rewrites the same coefficients sequentially, so both hold the same picture.
progressive=.vistrel-bench-images-progressive-1
if [ ! -f "$progressive" ]; then
  echo "bench-images: making progressive wallpapers and their baseline twins in $out (once)"
  convert -seed 7 -size 1920x1080 plasma:fractal -blur 0x2 -depth 8 base.png
  for picture in 7680x4320:2x2 10240x5760:1x1; do
    size=${picture%%:*}
    convert base.png -resize "${size}!" -seed 11 -attenuate 0.8 +noise Gaussian -quality 90 \
      -sampling-factor "${picture##*:}" -interlace JPEG "photo-$size-progressive.jpg"
  done
  # 16K lies beyond ImageMagick's default pixel cache limits (128 megapixels): libvips makes it,
  # with grain of its own.
  vips resize base.png big.v 8
  vips gaussnoise noise.v 15360 8640 --sigma 20 --mean 0
  vips add big.v noise.v sum.v
  vips cast sum.v grain.v uchar
  vips jpegsave grain.v photo-15360x8640-progressive.jpg --Q 90 --interlace --subsample-mode on
  rm -f base.png big.v noise.v sum.v grain.v
  for size in 7680x4320 10240x5760 15360x8640; do
    jpegtran -copy all -outfile "photo-$size-baseline-twin.jpg" "photo-$size-progressive.jpg"
  done
  touch "$progressive"
fi

# PNG: the photo-like 4K and 8K pictures (grain makes them as large as real photographs in PNG),
# the 4K one also interlaced (Adam7).
png=.vistrel-bench-images-png-1
if [ ! -f "$png" ]; then
  echo "bench-images: making PNG wallpapers in $out (once)"
  convert photo-3840x2160.jpg photo-3840x2160.png
  convert photo-3840x2160.jpg -interlace PNG photo-3840x2160-interlaced.png
  convert photo-7680x4320.jpg photo-7680x4320.png
  touch "$png"
fi

# Theme packs as Windows' gallery ships them: the theme file first, then twelve 4K JPEGs under
# DesktopBackground\ (MSZIP, about 40 MB). The same pictures three times, the theme naming the
# ninth (so that the preview has to get through most of the pack, as cabextract does), the first
# and the last.
pack=.vistrel-bench-images-pack-2
if [ ! -f "$pack" ]; then
  echo "bench-images: making theme packs of 4K JPEGs in $out (once)"
  rm -rf pack && mkdir -p pack/DesktopBackground
  for i in $(seq -w 1 12); do
    convert photo-3840x2160.jpg -seed "$i" -attenuate 0.4 +noise Gaussian -quality 92 \
      "pack/DesktopBackground/img$i.jpg"
  done
  for named in 09: 01:-img01 12:-img12; do
    printf '[Theme]\r\nDisplayName=Bench\r\n\r\n[Control Panel\\Desktop]\r\nWallpaper=%%ThemeDir%%DesktopBackground\\img%s.jpg\r\n\r\n[VisualStyles]\r\nPath=%%ResourceDir%%\\Themes\\Aero\\Aero.msstyles\r\n' \
      "${named%%:*}" > pack/Bench.theme
    (cd pack && gcab -c -z "../photos-4k${named#*:}.themepack" Bench.theme DesktopBackground/*.jpg)
  done
  rm -rf pack
  touch "$pack"
fi
