#!/usr/bin/env bash
# Makes the theme pack fixtures of this folder again (gcab and ImageMagick). Each picture is
# one colour, so that a test can tell which one a preview shows; the packs are MSZIP-compressed.
#   named.themepack      the theme names DesktopBackground\Gruen.bmp (spelled in another case):
#                        shown, though a red picture comes first
#   first.deskthemepack  the theme names a wallpaper outside the pack: the first picture of
#                        DesktopBackground\ (a blue PNG, after a file that is no picture)
#   nopicture.themepack  a theme and a sound, no picture
#   unicode.themepack    (below) a picture named in Greek, a UTF-16 theme
# continued-nowhere.themepack is no made fixture: the fuzz target found it (a data block that
# says it continues in a next cabinet), and it is kept byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

theme() {  # name, wallpaper, style -> a theme file as Windows writes them (CRLF)
  printf '[Theme]\r\nDisplayName=%s\r\n\r\n[Control Panel\\Desktop]\r\nWallpaper=%s\r\nTileWallpaper=0\r\n\r\n[VisualStyles]\r\nPath=%s\r\n' "$1" "$2" "$3"
}
pack() {  # output, then the files of the current folder in archive order
  local out=$1; shift
  rm -f "$here/$out"
  SOURCE_DATE_EPOCH=1700000000 gcab -c -z "$here/$out" "$@"
}

mkdir -p "$work/named/DesktopBackground"
cd "$work/named"
theme "Gruen" '%ThemeDir%DesktopBackground\gruen.BMP' '%ResourceDir%\Themes\Aero\Aero.msstyles' > Gruen.theme
convert -size 24x16 xc:'#D00000' BMP3:DesktopBackground/Rot.bmp
convert -size 24x16 xc:'#00C000' BMP3:DesktopBackground/Gruen.bmp
pack named.themepack Gruen.theme DesktopBackground/Rot.bmp DesktopBackground/Gruen.bmp

mkdir -p "$work/first/DesktopBackground"
cd "$work/first"
theme "Blau" 'C:\Windows\Web\Wallpaper\nicht-im-Paket.jpg' '%ResourceDir%\Themes\Aero\AeroLite.msstyles' > Blau.theme
printf '[.ShellClassInfo]\r\n' > DesktopBackground/desktop.ini
convert -size 24x16 xc:'#0000E0' PNG24:DesktopBackground/Blau.png
convert -size 24x16 xc:'#D00000' BMP3:DesktopBackground/Rot.bmp
pack first.deskthemepack DesktopBackground/desktop.ini Blau.theme DesktopBackground/Blau.png DesktopBackground/Rot.bmp

mkdir -p "$work/none"
cd "$work/none"
theme "Leise" '' 'C:\Styles\Plain' > Leise.theme
printf 'RIFF\4\0\0\0WAVE' > Klang.wav
pack nopicture.themepack Leise.theme Klang.wav

# unicode.themepack: made as Windows makes packs, a UTF-16 theme file and UTF-8 flagged entry
# names; the theme names DesktopBackground\Ωmega.bmp (blue), which comes after Alpha.bmp (red).
mkdir -p "$work/unicode/DesktopBackground"
cd "$work/unicode"
{ printf '\xFF\xFE'; theme "Griechisch" '%ThemeDir%DesktopBackground\ωMEGA.BMP' 'C:\Styles\Griechisch.msstyles' |
  iconv -f UTF-8 -t UTF-16LE; } > Griechisch.theme
convert -size 24x16 xc:'#D00000' BMP3:DesktopBackground/Alpha.bmp
convert -size 24x16 xc:'#0000E0' BMP3:DesktopBackground/Ωmega.bmp
pack unicode.themepack Griechisch.theme DesktopBackground/Alpha.bmp DesktopBackground/Ωmega.bmp
