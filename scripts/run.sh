#!/usr/bin/env bash
# Starts a program under Wine in a project-local prefix: on the user's display when there is
# one; otherwise on a virtual display, where it saves a screenshot, prints its path and ends.
# Usage: run.sh <program.exe> <run-folder>
set -euo pipefail
exe=$(realpath "$1")
run=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
prefix="$run/prefix"
home="$run/home"

"$here/wine-prefix.sh" ensure "$prefix" "$home"
export WINEPREFIX="$prefix" HOME="$home" WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  exec wine "$exe"
fi

# No display: a virtual one of our own, and no window manager, so Wine manages its windows.
number=99
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

wine "$exe" >/dev/null 2>&1 &
title="Vistrel v"
for _ in $(seq 150); do
  xwininfo -root -tree 2>/dev/null | grep -q "\"$title" && break
  sleep 0.2
done
sleep 1
shot="$run/screenshot.png"
import -window root "$shot"
echo "No display: the program ran on a virtual display. Screenshot: $shot"
