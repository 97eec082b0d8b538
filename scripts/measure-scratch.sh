#!/usr/bin/env bash
# For the measuring scripts, sourced with NAME after $files is set: a scratch directory
# ($work) holding the files from $files, a tmux server of the script's own ($socket)
# and, once start_xvfb has run, an X server ($display); all go when the script ends, after
# what the script's own more_cleanup (when it defines one) puts away.
work=$(mktemp -d "${TMPDIR:-/tmp}/molvane-$1.XXXXXX")
socket="molvane-$1-$$"
xvfb_pid=""
measure_cleanup() {
  if declare -F more_cleanup >/dev/null; then more_cleanup; fi
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap measure_cleanup EXIT
# shellcheck disable=SC2154 # $files is the sourcing script's
cp "$files/Molvane2.Dat" "$files/Molvane2.DSM" "$work/"
if [ -f "$files/Molvane2.Iss" ]; then cp "$files/Molvane2.Iss" "$work/"; fi

# An X server of its own on a display chosen from the process id.
start_xvfb() {
  display=:$((200 + $$ % 500))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
}
