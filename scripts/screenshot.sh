#!/usr/bin/env bash
# Pictures of the settings program's main window with a few themes and, when a second file is
# named, of its wallpaper dialog, taken on a virtual display.
# Usage: screenshot.sh <windows-build-folder> <main-window.png> [<wallpaper-dialog.png>]
# SCREENSHOT_DPI sets the display scale (96 = 100 %, 144 = 150 %); SCREENSHOT_DISPLAY the first
# X display number to try (99).
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
dialog_out=${3:+$(realpath -m "$3")}
here=$(cd "$(dirname "$0")" && pwd)
run="$build/screenshot"
prefix="$run/prefix"

"$here/wine-prefix.sh" ensure "$prefix" "$run/home"
export WINEPREFIX="$prefix" HOME="$run/home" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winpath() { echo "Z:${1//\//\\}"; }
export VISTREL_BIN_DIR=$(winpath "$build/bin") VISTREL_TEST_BIN_DIR=$(winpath "$build/tests")
export VISTREL_SOURCE_DIR=$(winpath "$(dirname "$here")") VISTREL_SCREENSHOT=$(winpath "$run/shot.bmp")
[ -n "$dialog_out" ] && export VISTREL_SCREENSHOT_WALLPAPERS=$(winpath "$run/wallpapers.bmp")

dpi=${SCREENSHOT_DPI:-96}
# The pictures are of the windows alone; the screen only has to hold them at this scale.
screen=1024x768x24
[ "$dpi" -gt 96 ] && screen=$(( 1024 * dpi / 96 ))x$(( 768 * dpi / 96 ))x24
number=${SCREENSHOT_DISPLAY:-99}
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Without a window manager Wine draws the frames itself (and hides without waiting).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# The display scale as Windows keeps it; read by each program when it starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

rm -f "$run/shot.bmp" "$run/wallpapers.bmp"
(cd "$build/tests" && wine ./vistrel_e2e_tests.exe --gtest_filter=Screenshot.* </dev/null) >"$run/log.txt" 2>&1 || true
[ -s "$run/shot.bmp" ] || { cat "$run/log.txt" >&2; echo "no picture was taken" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
convert "$run/shot.bmp" -strip "$out"
echo "$out"
if [ -n "$dialog_out" ]; then
  [ -s "$run/wallpapers.bmp" ] || { cat "$run/log.txt" >&2; echo "no picture of the wallpaper dialog" >&2; exit 1; }
  mkdir -p "$(dirname "$dialog_out")"
  convert "$run/wallpapers.bmp" -strip "$dialog_out"
  echo "$dialog_out"
fi
