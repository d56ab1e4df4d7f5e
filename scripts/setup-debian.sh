#!/usr/bin/env bash
# Installs what the build, the programs under Wine and the tests need on Debian 12.
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config dpkg-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 nasm
  googletest libgtest-dev libbenchmark-dev
  wine wine64 fonts-wine fonts-liberation libgnutls30 xvfb xauth x11-utils imagemagick
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  clang libclang-rt-14-dev
  libjpeg-turbo-progs libvips-tools gcab cabextract
  nsis zip unzip
  locales  # the Russian and Japanese locales that give Wine other system code pages
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

have_deb_src() {
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } \
    | grep -qE '^[[:space:]]*(deb-src|Types:.*deb-src)'
}

need_src=0
have_deb_src || need_src=1

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "setup: these Debian packages are missing: ${missing[*]:-none}" >&2
  [ $need_src -eq 1 ] && echo "setup: and apt has no deb-src entry (needed for 'apt-get source')." >&2
  echo "setup: run this as root or give this user password-less sudo, then try again." >&2
  exit 1
fi

if [ $need_src -eq 1 ]; then
  echo "setup: adding a deb-src entry for bookworm main"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    | "${as_root[@]}" tee /etc/apt/sources.list.d/vistrel-deb-src.sources >/dev/null
fi

echo "setup: installing ${missing[*]:-nothing (refreshing package lists)}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
