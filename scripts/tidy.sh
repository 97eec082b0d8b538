#!/usr/bin/env bash
# Runs clang-tidy-14 with the tree's .clang-tidy over every C++ file of the tree that a build
# compiles (from its compile_commands.json; the build's generated sources left out), and
# fails when it finds anything. Usage: tidy.sh BUILD_DIRECTORY [JOBS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
[ -f "$build/compile_commands.json" ] ||
  { echo "$build has no compile_commands.json: configure it first (cmake --preset dev)" >&2; exit 2; }
# The tree's own files, not those generated in a build directory inside it.
files=$(python3 -c 'import re, sys; print("^" + re.escape(sys.argv[1]) + "/(?!build)")' "$root")
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "$files"
