#!/usr/bin/env bash
# The Wine prefixes of the tests (and the one of `make run`).
# Usage: wine-prefix.sh template|ensure|stop <prefix> <home>
#        wine-prefix.sh session <template> <prefix> <home> <command...>
#   template - a fresh prefix, headless (null graphics driver), to be copied by each session;
#              its wineserver is ended so that the registry is on disk
#   session  - a copy of the template at <prefix> with its own wineserver, HOME and work
#              folders, <command> run inside it (WINEPREFIX and HOME exported), then the server
#              ended; exits with the command's status. Sessions of different prefixes run side by
#              side without seeing each other. With VISTREL_TEST_BINARIES (a Linux folder) set,
#              VISTREL_TEST_BIN_DIR names a folder of links to its files, of this session only.
#   ensure   - create the prefix only when it does not exist yet (for `make run`), not headless
#   stop     - end the prefix's wineserver
set -euo pipefail
action=$1
shift
if [ "$action" = session ]; then
  template=$(realpath -m "$1")
  shift
fi
export WINEPREFIX=$(realpath -m "$1")
export HOME=$(realpath -m "$2")
shift 2
# A session's command keeps the locale it was given (the code-page rings run under another);
# the prefix itself is made and booted under the neutral one.
command_locale=${LC_ALL-}
export WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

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

# Wine links Desktop, Documents and the like into HOME. A copied prefix would keep the links into
# the template's HOME, which every copy would then share: plain folders instead.
unlink_user_folders() {
  local link
  find "$WINEPREFIX/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
    rm -f "$link" && mkdir -p "$link"
  done
}

# A copy of the template at WINEPREFIX. Its libraries (630 of its 700 MB) are hard links to the
# template's: Wine writes them only when it updates a prefix, which a copy never needs, and a
# test's own files in there are new files of the copy's own folders.
copy_template() {
  mkdir -p "$WINEPREFIX"
  tar -C "$template" --exclude=./drive_c/windows/system32 -cf - . | tar -C "$WINEPREFIX" -xf -
  cp -al "$template/drive_c/windows/system32" "$WINEPREFIX/drive_c/windows/"
}

end_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

case $action in
  template)
    export DISPLAY=   # the test prefixes never touch a display
    end_server
    rm -rf "$WINEPREFIX" "$HOME"
    create
    # Windows exist and can be driven, but nothing is drawn: no X display is needed.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    end_server
    unlink_user_folders
    ;;
  session)
    export DISPLAY=
    [ -f "$template/system.reg" ] || { echo "no template prefix at $template" >&2; exit 1; }
    # A server left by an interrupted run of the same session would hold the old prefix.
    if [ -d "$WINEPREFIX" ]; then end_server; chattr -R -i "$WINEPREFIX" 2>/dev/null || true; fi
    rm -rf "$WINEPREFIX" "$HOME"
    mkdir -p "$HOME" "$(dirname "$WINEPREFIX")"
    copy_template
    # The stand-ins copy themselves under other names into hosts\ beside the test binaries:
    # each session gets its own folder of links to the binaries, so that no copy is written
    # while another session runs it.
    if [ -n "${VISTREL_TEST_BINARIES:-}" ]; then
      bin=$(dirname "$WINEPREFIX")/tests
      rm -rf "$bin"
      mkdir -p "$bin"
      for file in "$VISTREL_TEST_BINARIES"/*; do
        [ "$(basename "$file")" = hosts ] || ln -s "$file" "$bin/"
      done
      export VISTREL_TEST_BIN_DIR="Z:$(printf '%s' "$bin" | tr / '\\')"
    fi
    trap end_server EXIT
    trap 'exit 1' INT TERM
    wineserver -p </dev/null >/dev/null 2>&1
    # The first Wine process starts background services that inherit its output; give them
    # /dev/null so that no test's output pipe is held open by them.
    wine wineboot >/dev/null 2>&1 </dev/null
    set +e
    if [ -n "$command_locale" ]; then LC_ALL=$command_locale "$@"; else "$@"; fi
    status=$?
    set -e
    end_server
    trap - EXIT
    # A passed session's prefix is of no more use; a failed one stays to be looked into.
    if [ "$status" -eq 0 ]; then rm -rf "$WINEPREFIX" 2>/dev/null || true; fi
    exit "$status"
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
    end_server
    ;;
  *) echo "usage: $0 template|ensure|stop <prefix> <home> | session <template> <prefix> <home> <command...>" >&2; exit 2 ;;
esac
