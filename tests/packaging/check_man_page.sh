#!/usr/bin/env bash
# A man page and its program's --help name the same long options and, where
# the program has commands, the same commands: adding one to either alone fails.
#   check_man_page.sh MAN_PAGE PROGRAM
set -u
man_page="$1"
program="$2"
status=0

help_text=$("$program" --help) || { echo "$program --help failed"; exit 1; }
# The page's text with the roff escapes that matter here undone, without its
# EXAMPLES section (which may show other programs' options).
page_text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\e/\\/g' "$man_page" |
  awk '/^\.SH/ {skip = ($2 == "EXAMPLES")} !skip')

long_options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

compare() {  # what, from --help, from the page
  local only_help only_page
  only_help=$(comm -23 <(echo "$2") <(echo "$3"))
  only_page=$(comm -13 <(echo "$2") <(echo "$3"))
  if [ -n "$only_help" ]; then
    echo "$1 in $(basename "$program") --help but not in $man_page:" $only_help
    status=1
  fi
  if [ -n "$only_page" ]; then
    echo "$1 in $man_page but not in $(basename "$program") --help:" $only_page
    status=1
  fi
}

compare "options" "$(long_options <<<"$help_text")" "$(long_options <<<"$page_text")"

# Commands: the lines of the "commands:" block of --help, and the tags of the
# page's COMMANDS section.
help_commands=$(awk '/^commands:/ {f = 1; next} f && /^$/ {exit} f && /^  [a-z]/ {print $1}' \
  <<<"$help_text" | sort -u)
page_commands=$(awk '/^\.SH COMMANDS/ {f = 1; next} f && /^\.SH/ {exit}
  f && previous == ".TP" {sub(/^\.[A-Z]+ /, ""); print $1} {previous = $0}' <<<"$page_text" | sort -u)
if [ -n "$help_commands$page_commands" ]; then
  compare "commands" "$help_commands" "$page_commands"
fi

# The page itself must format without warnings.
if ! warnings=$(groff -man -Tutf8 -ww -z "$man_page" 2>&1) || [ -n "$warnings" ]; then
  echo "$man_page does not format cleanly: $warnings"
  status=1
fi

[ $status -eq 0 ] && echo "$man_page matches $(basename "$program") --help"
exit $status
