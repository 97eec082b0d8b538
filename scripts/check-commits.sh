#!/usr/bin/env bash
# Checks commit messages as CONTRIBUTING.md asks them: a subject line of 1 to 72 characters
# and, when a body follows, a blank line after it. With --message FILE it checks the one
# message in FILE (the commit-msg hook that make hooks installs); otherwise every commit,
# merges among them, after BASE (by default the last commit before the rule held; the
# history up to it stays as it is) up to HEAD of SOURCE_DIRECTORY.
# Usage: check-commits.sh --message FILE | check-commits.sh [SOURCE_DIRECTORY [BASE]]
set -euo pipefail


# fault MESSAGE: what breaks the rule in MESSAGE (git's comment lines left out), or nothing.
fault() {
  local subject second
  local text
  text=$(sed '/^#/d' <<<"$1")
  subject=$(sed -n 1p <<<"$text")
  second=$(sed -n 2p <<<"$text")
  if [ -z "$subject" ]; then
    echo "the subject line is empty"
  elif [ ${#subject} -gt 72 ]; then
    echo "the subject line has ${#subject} characters, more than 72: $subject"
  elif [ -n "$second" ]; then
    echo "no blank line after the subject: $subject"
  fi
}

if [ "${1-}" = --message ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --message FILE" >&2; exit 2; }
  found=$(fault "$(cat -- "$2")")
  [ -z "$found" ] || { echo "commit message: $found (CONTRIBUTING.md, Commits)" >&2; exit 1; }
  exit 0
fi

cd "${1-.}"
base=${2-dab720167fd915e70c0079cf253d46501b3c27a5}
git rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: nothing to check"; exit 77; }
git cat-file -e "$base^{commit}" 2>/dev/null ||
  { echo "the base commit $base is not in this history (a shallow clone?)" >&2; exit 1; }
commits=$(git rev-list "$base..HEAD")
faults=0
checked=0
while IFS= read -r commit; do
  [ -n "$commit" ] || continue
  checked=$((checked + 1))
  found=$(fault "$(git log -1 --format=%B "$commit")")
  if [ -n "$found" ]; then
    echo "${commit:0:12}: $found" >&2
    faults=$((faults + 1))
  fi
done <<<"$commits"
[ "$faults" -eq 0 ] || { echo "$faults of $checked commits break the rule of CONTRIBUTING.md, Commits" >&2; exit 1; }
echo "$checked commits since ${base:0:12} keep the commit message rule"
