#!/usr/bin/env bash
# Runs shellcheck on every shell script of the tree: the *.sh and *.bash files and the files
# that start with a shell's #! line (CI's run among them), outside the build trees and node
# modules, and refuses a pipe into a reader that may stop before the writer is done (grep -q,
# grep -m, head): under pipefail the writer's SIGPIPE fails the pipeline at random.
# Usage: check-scripts.sh SOURCE_DIRECTORY
set -euo pipefail

cd "$1"
scripts=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh || $file == *.bash ]] || grep -qE '^#!.*[/ ](ba)?sh$' <<<"$(head -n1 "$file" | tr -d '\0')"; then
    scripts+=("$file")
  fi
done < <(find . \( -path './build*' -o -name node_modules -o -name .git \) -prune -o -type f \
           \( -name '*.sh' -o -name '*.bash' -o -perm -u+x \) -print0)
[ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts found in $1" >&2; exit 1; }
shellcheck "${scripts[@]}"
if grep -nE '(^|[^|])\|[[:space:]]*(grep([[:space:]]+-[[:alnum:]]+)*[[:space:]]+-[[:alnum:]]*[qm]|head([[:space:]]|$))' \
     "${scripts[@]}"; then
  echo "a pipe into a reader that may stop early: read a here-string or the whole output instead" >&2
  exit 1
fi
echo "shellcheck: ${#scripts[@]} scripts pass"
