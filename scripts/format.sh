#!/usr/bin/env bash
# Formats the tree's C++ sources (every file git knows) with .clang-format; --check changes
# nothing and lists the files that would change, failing when there is one.
# Usage: format.sh [--check]
set -euo pipefail

cd "$(dirname "$0")/.."
format=clang-format-14
mapfile -t sources < <(git ls-files '*.h' '*.cpp')
case "${1-}" in
  "") "$format" -i "${sources[@]}" ;;
  --check)
    changed=0
    for f in "${sources[@]}"; do
      if ! "$format" "$f" | cmp -s - "$f"; then
        echo "$f"
        changed=1
      fi
    done
    exit "$changed"
    ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac
