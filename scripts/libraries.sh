# Shell functions over third_party/libraries.txt, the one list of the libraries linked into the
# programs (Debian source packages, pinned). Sourced by build-deps.sh, make-dist.sh and the
# checks; `root` must name the repository.
libraries_list="$root/third_party/libraries.txt"
libraries_dir="$root/third_party/debian"

# "package debian-version notice-version" of each library, one a line.
library_packages() {
  sed -n 's/^package //p' "$libraries_list"
}

# The "sum  file" lines of one package, as sha256sum -c reads them.
library_sums() {
  awk -v want="$1" '/^package / {current = $2; next} length($1) == 64 && NF == 2 && current == want' "$libraries_list"
}

# Checks every file of every package against its sum: a file changed, missing or not listed is
# an error, so that exactly the listed sources are built and shipped.
check_library_files() {
  local package _ listed
  listed=$(awk '!/^#/ && length($1) == 64 && NF == 2 {print $2}' "$libraries_list" | sort)
  if [ "$listed" != "$(cd "$libraries_dir" && ls | sort)" ]; then
    echo "libraries: third_party/debian/ does not hold exactly the files of $libraries_list" >&2
    return 1
  fi
  while read -r package _; do
    (cd "$libraries_dir" && library_sums "$package" | sha256sum --check --strict --quiet) \
      || { echo "libraries: the files of $package differ from $libraries_list" >&2; return 1; }
  done < <(library_packages)
}

# Replaces, in the text on stdin, @PACKAGE@ with the version the notices name and
# @PACKAGE:debian@ with the Debian version, for every listed package; @mingw-w64@ with the
# version of the MinGW-w64 runtime the compiler links (Debian's mingw-w64-x86-64-dev).
substitute_library_versions() {
  local script=() package debian notice mingw
  while read -r package debian notice; do
    script+=(-e "s/@$package@/$notice/g" -e "s/@$package:debian@/$debian/g")
  done < <(library_packages)
  mingw=$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev 2>/dev/null || true)
  script+=(-e "s/@mingw-w64:debian@/${mingw:-unknown}/g" -e "s/@mingw-w64@/${mingw%%-*}/g")
  sed "${script[@]}"
}
