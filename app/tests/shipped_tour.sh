#!/usr/bin/env bash
# The shipped issue's screens, kept: shipped_tour.script run headless over the issue's files
# must give the text dumps and the shots' digests in shipped_tour/, as the issue gave them
# when its words and pictures were part of the program. Each run: with its issue file (as
# built from content/) and without one (the program's own words and pictures).
# Usage: shipped_tour.sh PROGRAM RUN_DIRECTORY WithItsIssueFileTheScreensAreAsBefore|WithoutAnIssueFileTheScreensAreAsBefore
set -euo pipefail

program=$1
run_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cp "$run_dir/Molvane2.Dat" "$run_dir/Molvane2.DSM" "$work/"
case $3 in
  WithItsIssueFileTheScreensAreAsBefore)
    [ -f "$run_dir/Molvane2.Iss" ] || fail "the build made no Molvane2.Iss in $run_dir"
    cp "$run_dir/Molvane2.Iss" "$work/"
    ;;
  WithoutAnIssueFileTheScreensAreAsBefore) ;;
  *) fail "no run $3" ;;
esac
cd "$work"
"$program" --headless "$here/shipped_tour.script" || fail "the tour ended with $?"
for kept in "$here"/shipped_tour/*.txt; do
  diff -u "$kept" "$(basename "$kept")" >&2 || fail "the screen of $(basename "$kept") changed"
done
sha256sum --check --quiet "$here/shipped_tour/shots.sha256" >&2 || fail "a shot changed"
