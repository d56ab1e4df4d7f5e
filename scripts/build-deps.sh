#!/usr/bin/env bash
# Builds libjpeg-turbo (libjpeg 8 API) and OpenJPEG as static libraries from Debian's
# source packages, once for the native core tests and once cross-compiled for Windows.
# Usage: build-deps.sh <native|mingw> <install-prefix>
# The result is cached: a prefix with a matching stamp is left alone.
set -euo pipefail

target=$1
prefix=$(realpath -m "$2")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "$prefix/../work-$target")
src=$(realpath -m "$prefix/../src")
stamp="$prefix/.vistrel-deps-1"

[ -f "$stamp" ] && exit 0

mkdir -p "$src" "$work"
fetch() {  # package name -> unpacked source folder
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$pkg" >/dev/null) || {
      echo "build-deps: 'apt-get source $pkg' failed; run scripts/setup-debian.sh (it adds a deb-src entry)" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$dir"
}

jpeg_src=$(fetch libjpeg-turbo libjpeg-turbo)
opj_src=$(fetch openjpeg2 openjpeg2)

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
if [ "$target" = mingw ]; then
  common+=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake")
fi

echo "build-deps: libjpeg-turbo for $target"
cmake -S "$jpeg_src" -B "$work/jpeg" "${common[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_JPEG8=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON >"$work/jpeg.log" 2>&1 \
  && cmake --build "$work/jpeg" --target install >>"$work/jpeg.log" 2>&1 \
  || { tail -n 30 "$work/jpeg.log" >&2; exit 1; }

echo "build-deps: OpenJPEG for $target"
cmake -S "$opj_src" -B "$work/openjpeg" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF \
  -DBUILD_DOC=OFF >"$work/openjpeg.log" 2>&1 \
  && cmake --build "$work/openjpeg" --target install >>"$work/openjpeg.log" 2>&1 \
  || { tail -n 30 "$work/openjpeg.log" >&2; exit 1; }

rm -rf "$work"
touch "$stamp"
