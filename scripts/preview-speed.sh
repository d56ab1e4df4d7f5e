#!/usr/bin/env bash
# Figures of the preview while the Down key is held in a long theme list: runs the end-to-end
# test PreviewSpeed.* on a virtual display (SendInput and the screen's pixels need one), on the
# benchmark's wallpapers and their mirror images.
# Usage: preview-speed.sh <windows-build-folder> <bench-images-folder>
# PREVIEW_SPEED_DISPLAY chooses the first X display number it tries (98).
set -euo pipefail
build=$(realpath "$1")
images=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
run="$build/preview-speed"
prefix="$run/prefix"

"$here/bench-images.sh" "$images" >/dev/null
for picture in photo-7680x4320.jpg photo-1920x1080.jpg; do
  mirrored="$images/mirrored-${picture#photo-}"
  [ -f "$mirrored" ] || convert "$images/$picture" -flip -quality 90 -sampling-factor 2x2 "$mirrored"
done
[ -f "$images/mirrored-7680x4320.png" ] || convert "$images/mirrored-7680x4320.jpg" "$images/mirrored-7680x4320.png"
[ -f "$images/mirrored-3840x2160.jp2" ] ||
  convert "$images/photo-3840x2160.jpg" -flip -define jp2:rate=10 "$images/mirrored-3840x2160.jp2"

"$here/wine-prefix.sh" ensure "$prefix" "$run/home"
export WINEPREFIX="$prefix" HOME="$run/home" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
winpath() { echo "Z:${1//\//\\}"; }
export VISTREL_BIN_DIR=$(winpath "$build/bin") VISTREL_TEST_BIN_DIR=$(winpath "$build/tests")
export VISTREL_SOURCE_DIR=$(winpath "$(dirname "$here")") VISTREL_PREVIEW_SPEED=$(winpath "$images")

number=${PREVIEW_SPEED_DISPLAY:-98}
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Without a window manager Wine draws the frames itself (and hides without waiting).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1 || true
(cd "$build/tests" && wine ./vistrel_e2e_tests.exe --gtest_filter=PreviewSpeed.* </dev/null) 2>&1 | tee "$run/log.txt" | grep -a '^\[ preview' || true
