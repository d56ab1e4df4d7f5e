#!/usr/bin/env bash
# Builds libjpeg-turbo (libjpeg 8 API), OpenJPEG, zlib, libspng (PNG) and libmspack (cabinet
# archives: MSZIP and LZX) as static libraries from Debian's source packages, once for the native
# core tests and once cross-compiled for Windows.
# Usage: build-deps.sh <native|mingw> <install-prefix>
# The result is cached: a prefix with a matching stamp is left alone.
set -euo pipefail

target=$1
prefix=$(realpath -m "$2")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "$prefix/../work-$target")
src=$(realpath -m "$prefix/../src")
stamp="$prefix/.vistrel-deps-2"

[ -f "$stamp" ] && exit 0

mkdir -p "$src" "$work"
fetch() {  # package name -> unpacked source folder
  local pkg=$1 dir version
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$dir" ]; then
    # A mirror can list a security update whose sources it does not carry: then the other
    # versions apt knows are tried, newest first.
    (cd "$src" && { apt-get source -q "$pkg" >/dev/null 2>&1 || {
        for version in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -urV); do
          apt-get source -q "$pkg=$version" >/dev/null 2>&1 && exit 0
        done; false; }; }) || {
      echo "build-deps: 'apt-get source $pkg' failed; run scripts/setup-debian.sh (it adds a deb-src entry)" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$dir"
}

jpeg_src=$(fetch libjpeg-turbo libjpeg-turbo)
opj_src=$(fetch openjpeg2 openjpeg2)
zlib_src=$(fetch zlib zlib)
spng_src=$(fetch libspng libspng)
mspack_src=$(fetch libmspack libmspack)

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

# zlib: its compression sources (no gz* file functions) compiled straight into libz.a. Debian's
# source package drops the Windows resource files that zlib's own CMake build lists, and only
# the static library is wanted anyway.
echo "build-deps: zlib for $target"
if [ "$target" = mingw ]; then cc=x86_64-w64-mingw32-gcc-posix ar=x86_64-w64-mingw32-ar; else cc=cc ar=ar; fi
mkdir -p "$work/zlib" "$prefix/lib" "$prefix/include"
(cd "$work/zlib" && for c in adler32 compress crc32 deflate infback inffast inflate inftrees \
     trees uncompr zutil; do
   $cc -O2 -fPIC -D_LARGEFILE64_SOURCE=1 -I"$zlib_src" -c "$zlib_src/$c.c" -o "$c.o" || exit 1
 done && $ar rcs "$prefix/lib/libz.a" ./*.o) >"$work/zlib.log" 2>&1 \
  || { tail -n 30 "$work/zlib.log" >&2; exit 1; }
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"

# libspng is one C file; its CMake build cannot make the static library alone.
echo "build-deps: libspng for $target"
mkdir -p "$work/spng"
(cd "$work/spng" && $cc -O2 -fPIC -std=c99 -DSPNG_STATIC -I"$prefix/include" -c "$spng_src/spng/spng.c" -o spng.o \
   && $ar rcs "$prefix/lib/libspng_static.a" spng.o) >"$work/spng.log" 2>&1 \
  || { tail -n 30 "$work/spng.log" >&2; exit 1; }
cp "$spng_src/spng/spng.h" "$prefix/include/"

echo "build-deps: libmspack for $target"
host=()
if [ "$target" = mingw ]; then host=(--host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix); fi
mkdir -p "$work/mspack"
(cd "$work/mspack" && "$mspack_src/configure" --prefix="$prefix" --libdir="$prefix/lib" --disable-shared \
   --enable-static --with-pic "${host[@]}" CFLAGS="-O2" >"$work/mspack.log" 2>&1 \
   && make -j"$(nproc)" install >>"$work/mspack.log" 2>&1) \
  || { tail -n 30 "$work/mspack.log" >&2; exit 1; }
rm -f "$prefix"/lib/libmspack.la

rm -rf "$work"
touch "$stamp"
