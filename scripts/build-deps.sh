#!/usr/bin/env bash
# Builds libjpeg-turbo (libjpeg 8 API), OpenJPEG, zlib, libspng (PNG) and libmspack (cabinet
# archives: MSZIP and LZX) as static libraries from the Debian source packages that
# third_party/libraries.txt pins and third_party/debian/ holds, once for the native core tests
# and once cross-compiled for Windows. Nothing is fetched: a mirror keeps only the newest version
# of a suite, so a build that fetched would break, or change, on the day Debian moves on.
# Usage: build-deps.sh <native|mingw> <install-prefix>
# The result is cached: a prefix whose stamp names this list and this script is left alone.
set -euo pipefail

target=$1
prefix=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/libraries.sh"
work=$(realpath -m "$prefix/../work-$target")
stamp="$prefix/.vistrel-deps-$(cat "$libraries_list" "$0" | sha256sum | cut -c1-16)"

[ -f "$stamp" ] && exit 0
# Worktrees may share one prefix: one build at a time, and the second finds the first's stamp.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$stamp" ] && exit 0

check_library_files
rm -rf "$work"
mkdir -p "$work/src"
unpack() {  # source package -> unpacked source folder, Debian's patches applied
  local package=$1 dsc
  dsc=$(library_sums "$package" | awk '$2 ~ /\.dsc$/ {print $2}')
  dpkg-source --require-strong-checksums -x "$libraries_dir/$dsc" "$work/src/$package" >"$work/$package-unpack.log" 2>&1 \
    || { tail -n 20 "$work/$package-unpack.log" >&2; exit 1; }
  echo "$work/src/$package"
}

jpeg_src=$(unpack libjpeg-turbo)
opj_src=$(unpack openjpeg2)
zlib_src=$(unpack zlib)
spng_src=$(unpack libspng)
mspack_src=$(unpack libmspack)

# Everything is installed into a staging copy of the prefix first and then moved into place file
# by file: a build of the programs that runs meanwhile sees each library old or new, never half
# written.
stage="$work/stage"
dest="$stage$prefix"

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
if [ "$target" = mingw ]; then
  common+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
fi

echo "build-deps: libjpeg-turbo for $target"
cmake -S "$jpeg_src" -B "$work/jpeg" "${common[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_JPEG8=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON >"$work/jpeg.log" 2>&1 \
  && DESTDIR="$stage" cmake --build "$work/jpeg" --target install >>"$work/jpeg.log" 2>&1 \
  || { tail -n 30 "$work/jpeg.log" >&2; exit 1; }

echo "build-deps: OpenJPEG for $target"
cmake -S "$opj_src" -B "$work/openjpeg" "${common[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_TESTING=OFF \
  -DBUILD_DOC=OFF >"$work/openjpeg.log" 2>&1 \
  && DESTDIR="$stage" cmake --build "$work/openjpeg" --target install >>"$work/openjpeg.log" 2>&1 \
  || { tail -n 30 "$work/openjpeg.log" >&2; exit 1; }

# zlib: its compression sources (no gz* file functions) compiled straight into libz.a. Debian's
# source package drops the Windows resource files that zlib's own CMake build lists, and only
# the static library is wanted anyway.
echo "build-deps: zlib for $target"
if [ "$target" = mingw ]; then cc=x86_64-w64-mingw32-gcc-posix ar=x86_64-w64-mingw32-ar; else cc=cc ar=ar; fi
mkdir -p "$work/zlib" "$dest/lib" "$dest/include"
(cd "$work/zlib" && for c in adler32 compress crc32 deflate infback inffast inflate inftrees \
     trees uncompr zutil; do
   $cc -O2 -fPIC -D_LARGEFILE64_SOURCE=1 -I"$zlib_src" -c "$zlib_src/$c.c" -o "$c.o" || exit 1
 done && $ar rcs "$dest/lib/libz.a" ./*.o) >"$work/zlib.log" 2>&1 \
  || { tail -n 30 "$work/zlib.log" >&2; exit 1; }
cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$dest/include/"

# libspng is one C file; its CMake build cannot make the static library alone.
echo "build-deps: libspng for $target"
mkdir -p "$work/spng"
(cd "$work/spng" && $cc -O2 -fPIC -std=c99 -DSPNG_STATIC -I"$dest/include" -c "$spng_src/spng/spng.c" -o spng.o \
   && $ar rcs "$dest/lib/libspng_static.a" spng.o) >"$work/spng.log" 2>&1 \
  || { tail -n 30 "$work/spng.log" >&2; exit 1; }
cp "$spng_src/spng/spng.h" "$dest/include/"

echo "build-deps: libmspack for $target"
host=()
if [ "$target" = mingw ]; then host=(--host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix); fi
mkdir -p "$work/mspack"
(cd "$work/mspack" && "$mspack_src/configure" --prefix="$prefix" --libdir="$prefix/lib" --disable-shared \
   --enable-static --with-pic "${host[@]}" CFLAGS="-O2" >"$work/mspack.log" 2>&1 \
   && make -j"$(nproc)" install DESTDIR="$stage" >>"$work/mspack.log" 2>&1) \
  || { tail -n 30 "$work/mspack.log" >&2; exit 1; }
rm -f "$dest"/lib/libmspack.la

(cd "$dest" && find . -type f -o -type l) | while read -r file; do
  mkdir -p "$prefix/$(dirname "$file")"
  mv -f "$dest/$file" "$prefix/$file"
done
rm -rf "$work"
touch "$stamp"
