#!/usr/bin/env bash
# A reader's start of the magazine, under tmux: started from another directory it finds its
# issue beside the program; a missing issue is named before anything starts; a host without
# sound plays on and says why afterwards, the sound libraries' own lines only with --verbose;
# F12 and --wav write their files; --setup asks again and --no-sound leaves SOUND.CFG alone;
# a SOUND.CFG no card could do still fails the start; --help tells the terminal size and the
# keys. Each run is a test of its own.
# Usage: reader_start.sh MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES RUN (a function below)
set -euo pipefail

program=$(realpath "$1")
files=$(realpath "$2")
work=$(mktemp -d)
pane=start
trap 'kill_servers; rm -rf "$work"' EXIT
# The program with its issue beside it, as the build lays them out; the reader is elsewhere.
mkdir -p "$work/bin" "$work/elsewhere" "$work/home" "$work/shots"
cp "$program" "$work/bin/molvane2"
cp "$files/Molvane2.Dat" "$files/Molvane2.DSM" "$work/bin/"

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$socket" ]; then
    echo "--- screen ---" >&2
    pane_text >&2 || true
  fi
  echo "--- stderr ---" >&2
  cat "$work/err" >&2 2>/dev/null || true
  exit 1
}

source "$(dirname "$0")/tmux_pane.sh"

# start ENVIRONMENT ARGUMENTS: the program from the other directory, stderr into $work/err.
start() {
  echo "run: $2" >&2
  new_pane "$work/elsewhere" \
    "env HOME='$work/home' TERM=xterm-256color $1 '$work/bin/molvane2' $2 2>'$work/err'; echo EXIT=\$?; sleep 60"
}

# At the main menu: Esc to the end, which must be a normal one.
leave() {
  keys Escape
  expect_text "EXIT=0" 30
}

first_byte() { od -An -tu1 -N1 "$1" | tr -d ' '; }
# A Sound Blaster 16 at 0x220, IRQ 5, DMA 1, 44100 Hz.
write_sound_blaster_16() { printf '\x04\x00\x20\x02\x05\x01\x44\xac' >"$work/bin/SOUND.CFG"; }

# --help and -h: the terminal's size and the keys.
HelpTellsTheSizeAndTheKeys() {
  for option in --help -h; do
    help=$("$work/bin/molvane2" "$option") || fail "$option did not exit 0"
    for text in 80x25 80x28 Esc PgUp F1 F12 Ctrl+L --issue --setup --no-sound --shots --wav --verbose; do
      grep -qF -- "$text" <<<"$help" || fail "$option does not mention $text"
    done
  done
}

# No issue in the --issue directory: named with the directory, before any setup runs.
AMissingIssueIsNamedBeforeAnythingStarts() {
  if (cd "$work/elsewhere" && HOME="$work/home" "$work/bin/molvane2" --issue "$work/elsewhere" 2>"$work/err"); then
    fail "started without the issue's files"
  fi
  grep -qF "$work/elsewhere (--issue): Molvane2.Dat and Molvane2.DSM missing" "$work/err" || fail "the missing files were not named"
  if [ -e "$work/elsewhere/SOUND.CFG" ]; then fail "a SOUND.CFG was left in the current directory"; fi
}

# --no-sound from elsewhere: no setup, the main menu, SOUND.CFG neither read nor written.
NoSoundFromElsewhereLeavesSoundCfgAlone() {
  start "" "--no-sound"
  hurry_to_the_main_menu
  grep -qF "page 1/5" <(pane_text -S -100) && fail "--no-sound ran the setup"
  leave
  [ -e "$work/bin/SOUND.CFG" ] && fail "--no-sound wrote SOUND.CFG"
  if [ -e "$work/elsewhere/SOUND.CFG" ]; then fail "SOUND.CFG went to the current directory"; fi
}

# A Sound Blaster 16 on a host whose audio cannot be opened: the magazine plays on, F12 takes
# a screenshot, --wav records, and stderr says why there was no sound.
AHostWithoutSoundPlaysOnAndSaysWhyAfterwards() {
  write_sound_blaster_16
  start "SDL_AUDIODRIVER=molvane-no-such-driver" "--shots '$work/shots' --wav '$work/heard.wav'"
  hurry_to_the_main_menu
  keys F12
  sleep 0.5
  leave
  grep -qF "sound could not be opened" "$work/err" || fail "no word of the missing sound"
  shot=$(find "$work/shots" -name 'molvane2-*.png' -print -quit)
  [ -n "$shot" ] || fail "F12 wrote no screenshot"
  [ "$(od -An -tx1 -j16 -N8 "$shot" | tr -d ' \n')" = "000002d000000190" ] || fail "the screenshot is not a 720x400 PNG"
  grep -qF "screenshot $shot" "$work/err" || fail "the screenshot was not named"
  [ "$(head -c 4 "$work/heard.wav")" = "RIFF" ] || fail "--wav wrote no WAV file"
  [ "$(stat -c %s "$work/heard.wav")" -gt 100000 ] || fail "--wav recorded nothing"
  [ "$(first_byte "$work/bin/SOUND.CFG")" = 4 ] || fail "SOUND.CFG changed"
}

# ALSA pointed at a device that is not there prints lines of its own while SDL opens it:
# stderr shows only the program's line about it, and the library's lines with --verbose.
TheSoundLibrariesSpeakOnlyWhenAskedTo() {
  write_sound_blaster_16
  for option in "" --verbose; do
    start "SDL_AUDIODRIVER=alsa AUDIODEV=molvane-no-such-device" "$option"
    hurry_to_the_main_menu
    leave
    grep -qF "molvane2: sound could not be opened (ALSA:" "$work/err" || fail "no word of the missing sound ($option)"
    if [ -z "$option" ]; then
      others=$(grep -v '^molvane2: ' "$work/err" || true)
      [ -z "$others" ] || fail "the sound libraries spoke without --verbose: $others"
    else
      grep -qF "ALSA lib" "$work/err" || fail "--verbose did not show what ALSA said"
    fi
  done
}

# --setup: asked again although SOUND.CFG is there; None is written.
SetupAsksAgainAndWritesTheNewCard() {
  write_sound_blaster_16
  start "SDL_AUDIODRIVER=molvane-no-such-driver" "--setup"
  expect_text "page 1/5" 15
  expect_text "Gravis  Ultras0und" 5
  sleep 1  # keys typed before the list waits are thrown away
  keys Enter
  hurry_to_the_main_menu
  leave
  [ "$(first_byte "$work/bin/SOUND.CFG")" = 0 ] || fail "--setup did not write the new card"
  [ "$(stat -c %s "$work/bin/SOUND.CFG")" = 8 ] || fail "SOUND.CFG is not 8 bytes"
}

# A SOUND.CFG that no card could play (1000 Hz) is the kit's refusal, not the host's: the
# magazine's own start-up error, exit 0, and no word of the host's sound.
ASoundCfgNoCardCouldPlayFailsTheStart() {
  printf '\x04\x00\x20\x02\x05\x01\xe8\x03' >"$work/bin/SOUND.CFG"
  start "SDL_AUDIODRIVER=molvane-no-such-driver" ""
  expect_text "Error Initializing the Sound System." 15
  expect_text "EXIT=0" 15
  if grep -qF "sound could not be opened" "$work/err"; then fail "the kit's refusal was taken for the host's"; fi
}

run=${3-}
declare -F "$run" >/dev/null || { echo "usage: $0 MOLVANE2 DIRECTORY RUN; no run named '$run'" >&2; exit 2; }
"$run"
echo "reader start: $run passed"
