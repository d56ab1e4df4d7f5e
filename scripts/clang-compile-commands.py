#!/usr/bin/env python3
"""Writes <build dir>/clang/compile_commands.json: the build's own commands for the project's
sources, as clang and the tools built on it (clang-tidy, clangd) can read them.

GCC builds the programs. Clang reads a native GCC command as it is. For the MinGW cross build it
needs the target, and the C++ headers of GCC's MinGW installation: clang 14 does not find them
itself, because Debian names that installation's folder "12-posix", which clang does not read as
a version. The folders are asked from the cross compiler, as clangd's --query-driver would.

Usage: clang-compile-commands.py <build dir> [<source dir>]
Prints the path of the file written.
"""
import json
import os
import shlex
import subprocess
import sys


def driver_cxx_include_dirs(compiler):
    """The C++ library's header folders the compiler searches, in its order."""
    run = subprocess.run([compiler, '-xc++', '-E', '-v', '-'], input='', capture_output=True,
                         text=True, check=True)
    lines = run.stderr.splitlines()
    start = lines.index('#include <...> search starts here:') + 1
    end = lines.index('End of search list.')
    folders = [os.path.normpath(line.strip()) for line in lines[start:end]]
    return [f for f in folders if '/c++' in f]


def target_of(compiler):
    run = subprocess.run([compiler, '-dumpmachine'], capture_output=True, text=True, check=True)
    return run.stdout.strip()


def is_project_source(path, source_dir, build_dir):
    path = os.path.realpath(path)
    return path.startswith(source_dir + os.sep) and not path.startswith(build_dir + os.sep)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build_dir = os.path.realpath(sys.argv[1])
    source_dir = os.path.realpath(sys.argv[2] if len(sys.argv) == 3
                                  else os.path.join(os.path.dirname(__file__), '..'))
    with open(os.path.join(build_dir, 'compile_commands.json'), encoding='utf-8') as f:
        entries = json.load(f)

    extra_by_compiler = {}
    out = []
    for entry in entries:
        if not is_project_source(os.path.join(entry['directory'], entry['file']), source_dir, build_dir):
            continue
        args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
        compiler = args[0]
        if compiler not in extra_by_compiler:
            extra = []
            if 'mingw32' in os.path.basename(compiler):
                extra = ['--target=' + target_of(compiler), '-nostdinc++']
                for folder in driver_cxx_include_dirs(compiler):
                    extra += ['-isystem', folder]
            extra_by_compiler[compiler] = extra
        out.append({'directory': entry['directory'], 'file': entry['file'],
                    'arguments': ['clang++'] + extra_by_compiler[compiler] + args[1:]})

    clang_dir = os.path.join(build_dir, 'clang')
    os.makedirs(clang_dir, exist_ok=True)
    path = os.path.join(clang_dir, 'compile_commands.json')
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(out, f, indent=1)
    print(path)


if __name__ == '__main__':
    main()
