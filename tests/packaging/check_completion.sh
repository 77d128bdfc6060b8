#!/usr/bin/env bash
# ovconfigctl's bash completion, sourced into this shell and called the way
# bash calls it (COMP_WORDS, COMP_CWORD), against a table of command lines and
# against what ovconfigctl --help lists: a command or option added to the
# program but not to the completion fails here.
#   check_completion.sh COMPLETION_FILE OVCONFIGCTL
set -u
completion_file=$(realpath "$1")
ovconfigctl=$(realpath "$2")
status=0

# shellcheck source=/dev/null
source "$completion_file" || { echo "cannot source $completion_file"; exit 1; }

# The completion of the last word of the given command line, sorted, one line.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _ovconfigctl ovconfigctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if [ ${#COMPREPLY[@]} -gt 0 ]; then
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
  fi
}

expect() {  # EXPECTED ('|' between words) WORD...
  local expected="$1" actual
  shift
  actual=$(complete_line "$@")
  if [ "$actual" != "$expected" ]; then
    echo "completing '$*': expected '$expected', got '$actual'"
    status=1
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch "form one.json" fw.zip "*.zip"

# The table: command line (the last word is being completed) and what is offered.
expect "readconfig|readmac|readss_sn|readuuid|reboot" ovconfigctl re
expect "--help|--terminal|--wait" ovconfigctl --
expect "" ovconfigctl --terminal ""
expect "" ovconfigctl --wait ""
expect "get-config" ovconfigctl --terminal 10.0.0.2:13202 --wait 500 get
expect "get-config" ovconfigctl --terminal=10.0.0.2 get
expect "readmac" ovconfigctl -- readm
expect "--out" ovconfigctl get-config --
expect "form one.json" ovconfigctl get-config --out fo
expect "form one.json" ovconfigctl set-config fo
expect "" ovconfigctl set-config "form one.json" 10.0.0.
expect "--jobs" ovconfigctl set-config "form one.json" --j
expect "" ovconfigctl set-config "form one.json" --jobs ""
expect "*.zip|form one.json|fw.zip" ovconfigctl upload-app ""
expect "*.zip" ovconfigctl upload-ui "*"
expect "csv|json|table" ovconfigctl discover --format ""
expect "json" ovconfigctl discover --seconds 3 --format j
expect "" ovconfigctl discover --port ""
expect "0|1|2|3|4|5" ovconfigctl set-proto --protocol ""
expect "close|open" ovconfigctl tag ""
expect "" ovconfigctl tag open ""
expect "--adapter|--core" ovconfigctl tag open CALIBRATION_TAG --
expect "0|1|2" ovconfigctl set-language ""
expect "" ovconfigctl readmac ""
expect "--wait" ovconfigctl --wait 100 calibrate 36.5 --

# Against --help: the commands, the global options and each command's options.
help_text=$("$ovconfigctl" --help) || { echo "ovconfigctl --help failed"; exit 1; }
commands_block=$(awk '/^commands:/ {f = 1; next} f && /^$/ {exit} f && /^  [a-z]/' <<<"$help_text")
[ -n "$commands_block" ] || { echo "no commands: block in ovconfigctl --help"; exit 1; }
expect "$(awk '{print $1}' <<<"$commands_block" | LC_ALL=C sort | paste -sd '|')" ovconfigctl ""
global_options=$(awk '/^options:/ {f = 1; next} f && /^$/ {exit} f' <<<"$help_text" |
  grep -oE -- '^  --[a-z-]+' | tr -d ' ' | LC_ALL=C sort | paste -sd '|')
expect "$global_options" ovconfigctl --
while IFS= read -r line; do
  # The command and its argument synopsis: the line up to the summary, which
  # follows two blanks or more.
  synopsis=$(sed -E 's/^  //; s/  .*//' <<<"$line")
  options=$(grep -oE -- '--[a-z-]+' <<<"$synopsis" | LC_ALL=C sort -u | paste -sd '|')
  expect "$options" ovconfigctl "${synopsis%% *}" --
done <<<"$commands_block"

[ $status -eq 0 ] && echo "ovconfigctl completion: all cases pass"
exit $status
