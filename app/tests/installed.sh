#!/usr/bin/env bash
# make install's rules into a fresh PREFIX (and a DESTDIR stage): the programs, the issue's
# files, the manual pages and the desktop's files in the usual places. The installed magazine then runs from
# another directory, reads its issue from PREFIX/share/molvane2 and keeps SOUND.CFG in the
# user's configuration directory, 8 bytes, read again by the next run. Whatever the umask, the
# directories made are 0755.
# Usage: installed.sh BUILD_DIRECTORY
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/molvane2 bin/molvane2-tool share/molvane2/Molvane2.Dat share/molvane2/Molvane2.DSM share/molvane2/Molvane2.Iss \
  share/man/man6/molvane2.6.gz share/man/man1/molvane2-tool.1.gz share/applications/example.molvane.molvane2.desktop \
  share/metainfo/example.molvane.molvane2.metainfo.xml share/icons/hicolor/48x48/apps/molvane2.png \
  share/bash-completion/completions/molvane2 share/bash-completion/completions/molvane2-tool; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/molvane >/dev/null
[ -x "$work/stage/opt/molvane/bin/molvane2" ] || fail "DESTDIR was not honoured"
# Under umask 000 the directories made are 0755 all the same, and nothing is writable by others.
(umask 000 && DESTDIR="$work/open" cmake --install "$build" --prefix /opt/molvane >/dev/null)
open=$(find "$work/open" \( -type d ! -perm 0755 \) -o -perm -o+w)
[ -z "$open" ] || fail "installed under umask 000, not 0755 or writable by others: $open"

# The installed data directory is read-only, as it is under /usr.
chmod -R a-w "$prefix/share/molvane2"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
# First run: the setup asks (Enter takes None), then the main menu.
printf 'wait 6000\nkey Enter\nwait 30000\ntext menu.txt\n' >"$work/first.txt"
# Second run: no setup; the text of the screen shortly after the start.
printf 'wait 2000\ntext start.txt\n' >"$work/second.txt"
run() { HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$prefix/bin/molvane2" --headless "$1" 2>/dev/null || [ $? = 124 ]; }
run "$work/first.txt" || fail "the installed program failed"
grep -qF "^P pause" menu.txt || fail "the installed program did not reach the main menu"
config="$work/config/molvane2/SOUND.CFG"
[ -f "$config" ] || fail "SOUND.CFG is not in \$XDG_CONFIG_HOME/molvane2"
[ "$(stat -c %s "$config")" = 8 ] || fail "SOUND.CFG is not 8 bytes"
[ -e SOUND.CFG ] && fail "SOUND.CFG went to the current directory"
[ -e "$prefix/share/molvane2/SOUND.CFG" ] && fail "SOUND.CFG went to the data directory"
run "$work/second.txt" || fail "the second run failed"
grep -qF "page 1/5" start.txt && fail "the second run asked the setup again"
echo "installed run passed"
