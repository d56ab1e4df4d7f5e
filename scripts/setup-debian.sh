#!/usr/bin/env bash
# Installs what the build, the programs under Wine and the tests need on Debian 12.
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config dpkg-dev xz-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 nasm
  googletest libgtest-dev libbenchmark-dev
  wine wine64 fonts-wine fonts-liberation libgnutls30 xvfb xauth x11-utils imagemagick
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  clang clang-tidy libclang-rt-14-dev
  libjpeg-turbo-progs libvips-tools gcab cabextract
  nsis zip unzip
  fuse3 python3-fusepy  # the test share whose reads fail or hang on purpose
  locales  # the Russian and Japanese locales that give Wine other system code pages
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The libraries' sources come with the repository (third_party/debian/): no deb-src entry needed.
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: run this as root or give this user password-less sudo, then try again." >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
