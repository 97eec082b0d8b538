# shellcheck shell=bash disable=SC2154
# The program in a tmux pane, for the scripts that drive it as a reader would. The script
# sets $pane (the session's name) and defines fail() before it sources this file.
# Each run gets a tmux server of its own: a server being killed may still answer a new client.
runs=0
socket=""

# For the script's exit trap: every server its runs started.
kill_servers() {
  for n in $(seq "$runs"); do tmux -L "molvane-$pane-$$-$n" kill-server 2>/dev/null || true; done
}

# new_pane DIRECTORY COMMAND: a fresh 100x32 pane in DIRECTORY running COMMAND.
new_pane() {
  if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi
  runs=$((runs + 1))
  socket="molvane-$pane-$$-$runs"
  tmux -L "$socket" new-session -d -s "$pane" -x 100 -y 32 -c "$1" "$2"
}

# What the pane shows; extra arguments go to capture-pane (e.g. -S -50 for its history).
# shellcheck disable=SC2120
pane_text() { tmux -L "$socket" capture-pane -p -t "$pane" "$@"; }

# Waits until the pane shows the text, for at most $2 seconds.
expect_text() {
  local text=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    grep -qF -- "$text" <<<"$(pane_text)" && return 0
    sleep 0.1
  done
  fail "\"$text\" did not show within ${seconds}s"
}

keys() { tmux -L "$socket" send-keys -t "$pane" "$@"; }

# From the title picture to the main menu with the waits hurried (Tab, which the terminal
# keeps for itself): what a run checks there does not hang on how long the intro takes.
hurry_to_the_main_menu() {
  expect_text "a text-mode magazine for the scene" 20
  keys Tab
  expect_text "^P pause" 15
}
