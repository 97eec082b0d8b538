#!/usr/bin/env bash
# The keys as the three texts a reader looks at tell them -- molvane2 --help, the README and
# the manual page: each says what Esc does in each place (the main menu and an article end
# the magazine, a section menu goes back, the setup ignores it) and that Tab hurries the
# waits, and none says only that Esc goes back.
# Usage: key_texts.sh MOLVANE2 SOURCE_DIRECTORY
set -euo pipefail

program=$1
source=$2
failures=0

# A text as one line with single spaces, roff's \- as -, without Markdown's backquotes.
flat() { sed -e 's/\\-/-/g' -e 's/`//g' | tr -s ' \n\t' ' '; }

check() {
  local name=$1 text
  text=$(flat)
  while IFS= read -r phrase; do
    [ -z "$phrase" ] && continue
    grep -qF -- "$phrase" <<<"$text" || { echo "FAIL: $name does not say \"$phrase\"" >&2; failures=$((failures + 1)); }
  done <<'PHRASES'
Esc in the main menu ends the magazine
Esc in a section menu goes back to the main menu
Esc in an article ends the magazine
Enter there goes back to the section menu
Esc in the sound setup does nothing
any key ends the help and the pause
Ctrl+Z stops the magazine
Tab hurries the waits
Tab again gives them their own pace
PHRASES
  if grep -qiF "Esc goes back" <<<"$text"; then
    echo "FAIL: $name still says \"Esc goes back\" for every place" >&2
    failures=$((failures + 1))
  fi
}

check "molvane2 --help" < <("$program" --help)
check README.md <"$source/README.md"
check "the manual page" <"$source/doc/molvane2.6"
[ "$failures" = 0 ] || exit 1
echo "key texts passed"
