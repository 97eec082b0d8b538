# shellcheck shell=bash
# Bash completion for molvane2 and molvane2-tool. The options, the tool's commands and their
# arguments, the picture names and the card numbers are read from the programs' own --help,
# so that the completion follows the program being completed.

# COMPREPLY: compgen's words, one a line.
_molvane2_reply() { mapfile -t COMPREPLY < <(compgen "$@"); }

# The words of `PROGRAM --help` that name long options, one a line.
_molvane2_options() {
  "$1" --help 2>/dev/null | grep -o -- '--[a-z0-9][a-z0-9x-]*' | sort -u
  echo -h
}

_molvane2() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local IFS=$'\n'
  case $prev in
    --issue | --shots) _molvane2_reply -d -- "$cur" ;;
    --wav | --final-text | --final-shot | --headless) _molvane2_reply -f -- "$cur" ;;
    --colours) _molvane2_reply -W $'16\n256\n24' -- "$cur" ;;
    --scale) _molvane2_reply -W "$(seq 1 8)" -- "$cur" ;;
    *) _molvane2_reply -W "$(_molvane2_options "${COMP_WORDS[0]}")" -- "$cur" ;;
  esac
}

_molvane2_tool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} tool=${COMP_WORDS[0]}
  local IFS=$'\n'
  if [ "$COMP_CWORD" -eq 1 ]; then
    # The commands are the lines of --help that start with two spaces and a lower-case word.
    _molvane2_reply -W "$("$tool" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z0-9]*\)\( .*\)\?$/\1/p')
--help
--version" -- "$cur"
    return
  fi
  local command=${COMP_WORDS[1]} usage
  usage=$("$tool" "$command" --help 2>/dev/null)
  if [ "$prev" = --card ]; then
    _molvane2_reply -W "$("$tool" --help 2>/dev/null | sed -n 's/^  \([0-9]\+\)  .*/\1/p')" -- "$cur"
    return
  fi
  # The command's arguments as its usage line names them: options in brackets, with or
  # without a value ("[--card N]", "[--watch]"), and the positional ones in order.
  local line options valued
  line=$(sed -n "s/^usage: [^ ]* $command //p" <<<"$usage")
  options=$(grep -o -- '\[--[a-z0-9-]*' <<<"$line" | tr -d '[')
  valued=$(grep -o -- '\[--[a-z0-9-]* [^]]*\]' <<<"$line" | sed 's/^\[\([^ ]*\) .*/\1/')
  if grep -qxF -- "$prev" <<<"$valued"; then return; fi
  case $cur in
    -*)
      _molvane2_reply -W "$options
--help" -- "$cur"
      return
      ;;
  esac
  local -a positional
  # shellcheck disable=SC2001 # brackets and what they hold, which no expansion matches
  IFS=' ' read -r -a positional <<<"$(sed 's/\[[^]]*\]//g' <<<"$line")"
  # Which positional argument this word is: the words before it that are no option and no
  # option's value.
  local i n=0
  for ((i = 2; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) grep -qxF -- "${COMP_WORDS[i - 1]}" <<<"$valued" || n=$((n + 1)) ;;
    esac
  done
  local kind=${positional[n]-}
  case $kind in
    NAME) _molvane2_reply -W "$(sed -n 's/^the pictures are: //p' <<<"$usage" | tr ' ' '\n')" -- "$cur" ;;
    DIR | *_DIR) _molvane2_reply -d -- "$cur" ;;
    "") ;;
    *) _molvane2_reply -f -- "$cur" ;;
  esac
}

complete -F _molvane2 -o filenames molvane2
complete -F _molvane2_tool -o filenames molvane2-tool
