#!/usr/bin/env bash
# The commit message check on a scratch repository: make hooks makes git refuse a message
# that breaks the rule and take one that keeps it, and the check over the history names the
# commit after the base that breaks it.
# Usage: check_commits.sh SOURCE_DIRECTORY
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

git init -q "$work/repo"
cd "$work/repo"
git config user.name Tester
git config user.email tester@example.invalid
mkdir scripts
cp "$source/Makefile" .
cp -r "$source/scripts/hooks" "$source/scripts/check-commits.sh" scripts/
git add -A
git commit -q -m "Before the rule: a subject line that runs on for far longer than seventy-two characters"
base=$(git rev-parse HEAD)
make -s hooks >"$work/out" 2>&1 || fail "make hooks failed: $(cat "$work/out")"

# (name|message|whether git takes it)
long=$(printf 'x%.0s' $(seq 73))
cases=(
  "72 characters|$(printf 'y%.0s' $(seq 72))|yes"
  "73 characters|$long|no"
  "a subject and a body|Loader: refuse a 101st INST chunk\n\nThe format has room for 100.|yes"
  "no blank line after the subject|Loader: refuse a 101st INST chunk\nThe format has room for 100.|no"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name message taken <<<"$case"
  echo "$name" >>file
  git add file
  if git commit -q -m "$(printf '%b' "$message")" >"$work/out" 2>&1; then got=yes; else got=no; fi
  [ "$got" = "$taken" ] || fail "$name: git took it: $got, expected $taken ($(cat "$work/out"))"
  [ "$got" = yes ] || grep -qF "commit message: " "$work/out" || fail "$name: refused without saying why"
done

"$source/scripts/check-commits.sh" . "$base" >"$work/out" 2>&1 ||
  fail "the history after the base was refused: $(cat "$work/out")"
git commit -q --no-verify --allow-empty -m "$long"
if "$source/scripts/check-commits.sh" . "$base" >"$work/out" 2>&1; then fail "a 73-character subject passed the history check"; fi
grep -qF "$(git rev-parse --short=12 HEAD): the subject line has 73 characters" "$work/out" ||
  fail "the history check did not name the commit: $(cat "$work/out")"
echo "commit messages are checked as CONTRIBUTING.md asks"
