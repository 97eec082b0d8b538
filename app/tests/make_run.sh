#!/usr/bin/env bash
# make run in a fresh build directory builds what running needs and no more: the program, the
# tool that composes the music, and the files beside it, but no test or benchmark;
# then it starts the program (which, without a terminal here, says so) with F12's screenshots
# going under the build tree.
# Usage: make_run.sh SOURCE_DIRECTORY
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  tail -20 "$work/log" >&2 || true
  exit 1
}

# A make of its own, not a part of the make that may have started the tests: make test's
# setting for the builds inside it (no -j of their own) stays there.
unset MAKEFLAGS MFLAGS MAKELEVEL BUILD_JOBS
if make -C "$source" run BUILD="$work/build" </dev/null >"$work/log" 2>&1; then
  fail "the program ran without a terminal"
fi
grep -qF "molvane2: standard input is not a terminal" "$work/log" || fail "make run did not start the program"
grep -qF -- "--shots $work/build/shots" "$work/log" || fail "make run did not send F12's screenshots under the build tree"
[ -d "$work/build/shots" ] || fail "make run did not make the screenshots' directory"
for f in molvane2 Molvane2.Dat Molvane2.DSM; do
  [ -f "$work/build/$f" ] || fail "$f was not built"
done
extra=$(find "$work/build" -type f -executable \( -name '*_tests' -o -name '*bench*' -o -name 'molvane2-term*' \))
[ -z "$extra" ] || fail "make run built more than running needs: $extra"
echo "make run builds only what running needs"
