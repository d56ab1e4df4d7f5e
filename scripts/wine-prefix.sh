#!/usr/bin/env bash
# Creates and ends the throwaway Wine prefix of the tests (and the one of `make run`).
# Usage: wine-prefix.sh start|stop|ensure <prefix> <home>
#   start  - a fresh prefix, headless (null graphics driver), with its wineserver kept running
#   ensure - create the prefix only when it does not exist yet (for `make run`), not headless
#   stop   - end the prefix's wineserver
set -euo pipefail
action=$1
export WINEPREFIX=$(realpath -m "$2")
export HOME=$(realpath -m "$3")
export WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=   # the test prefix never touches a display

# Debian's Wine 8 looks for its own fonts (Marlett draws the title-bar buttons, Tahoma the
# dialog font) under a path with "..", which its file lookup does not resolve: the title bar
# then shows the letters "0 1 r". Fonts in C:\windows\Fonts are always loaded.
install_wine_fonts() {
  local fonts=/usr/share/wine/fonts target="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -d "$fonts" ] && [ -d "$target" ]; then cp -n "$fonts"/* "$target"/ 2>/dev/null || true; fi
}

create() {
  mkdir -p "$HOME"
  # Without HOME inside the build tree, Desktop and Documents would link into the real home.
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  install_wine_fonts
}

case $action in
  start)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    create
    # Windows exist and can be driven, but nothing is drawn: no X display is needed.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    # The first Wine process starts background services that inherit its output; give them
    # /dev/null so that no test's output pipe is held open by them.
    wine wineboot >/dev/null 2>&1 </dev/null
    ;;
  ensure)
    unset DISPLAY
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      rm -rf "$WINEPREFIX"
      create
      wineserver -w
    fi
    install_wine_fonts
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *) echo "usage: $0 start|stop|ensure <prefix> <home>" >&2; exit 2 ;;
esac
