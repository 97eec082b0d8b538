#!/usr/bin/env bash
# The bash completion against the programs themselves: molvane2's options are the ones its
# command line takes (read from its source), each option that takes a value completes one,
# and molvane2-tool's commands, picture names, card numbers and arguments are those of the
# tool's command table and its pictures.
# Usage: completion.sh MOLVANE2 MOLVANE2_TOOL SOURCE_DIRECTORY
set -euo pipefail

program=$(realpath "$1")
tool=$(realpath "$2")
source=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=../completion/molvane2.bash
source "$source/packaging/completion/molvane2.bash"
# offered WORD...: what the completion offers for the last word (the one being typed) of the
# command line WORD..., sorted, on one line.
offered() {
  local function
  function=$(complete -p "$(basename "$1")" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }
# expect NAME ACTUAL WANTED: one case of the table, named in the failure.
expect() { [ "$2" = "$3" ] || fail "$1: offered \"$2\", wanted \"$3\""; }

mkdir "$work/adir"
touch "$work/afile"
cd "$work"

# The options molvane2's command line compares its arguments with.
taken=$(grep -o 'arg == "-[^"]*"' "$source/app/main.cpp" | sed 's/arg == "\(.*\)"/\1/' | sorted)
[ -n "$taken" ] || fail "no options found in app/main.cpp"
expect "molvane2's options" "$(offered "$program" "")" "$taken"
expect "molvane2 --s" "$(offered "$program" --s)" "--scale --setup --shots"

# Each option that --help shows with a value completes a value, never another option.
valued=$("$program" --help | sed -n 's/^  \(--[a-z0-9x-]*\) [A-Z].*/\1/p')
[ -n "$valued" ] || fail "molvane2 --help shows no option with a value"
for option in $valued; do
  case " $(offered "$program" "$option" "") " in
    *" --"*) fail "after $option the completion offers options, not its value" ;;
  esac
done
cases=(
  "--colours|16 24 256"
  "--scale|1 2 3 4 5 6 7 8"
  "--issue|adir"
  "--shots|adir"
  "--wav|adir afile"
  "--headless|adir afile"
)
for case in "${cases[@]}"; do
  IFS='|' read -r option wanted <<<"$case"
  expect "molvane2 $option" "$(offered "$program" "$option" "")" "$wanted"
done

# The tool's commands: those of its command table, each of which the tool takes.
commands=$(grep -rhoE '\{"[a-z0-9]+", Run[A-Za-z0-9]+Command' "$source/tools" | sed 's/{"\([a-z0-9]*\)".*/\1/' | sorted)
[ -n "$commands" ] || fail "no command table found under tools/"
for command in $commands; do "$tool" "$command" --help >/dev/null || fail "molvane2-tool does not take $command"; done
expect "molvane2-tool's commands" "$(offered "$tool" "")" "$(echo "$commands --help --version" | sorted)"

pictures=$(find "$source/content/pictures" -name '*.ans' -printf '%f\n' | sed 's/\.ans$//' | sorted)
cases=(
  "picture|$pictures"
  "picture Title|TitlePicture"
  "render a.DSM b.wav --card|1 2 3 4 5"
  "render a.DSM b.wav --|--card --help --rate --seconds"
  "render a.DSM b.wav --rate|"
  "render --card 4|adir afile"
  "build --|--help --watch"
  "new|adir"
  "export x.Dat|adir"
  "export|adir afile"
  "check x.Dat|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r line wanted <<<"$case"
  read -r -a words <<<"$line"
  # A line that ends in a word completes that word; otherwise the next, empty one.
  case $line in
    *" Title" | *" --") ;;
    *) words+=("") ;;
  esac
  expect "molvane2-tool $line" "$(offered "$tool" "${words[@]}")" "$wanted"
done
echo "the completion offers what the programs take"
