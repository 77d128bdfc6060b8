#!/usr/bin/env bash
# The window program's start and command line, for the built and the packaged
# program alike: it starts on the offscreen platform with a defaults file that
# shows every tab and quits by itself (--quit-after-start), shows its usage
# without a display, and refuses a bad port or argument with status 2.
#   check_window.sh OVCONFIGTOOL
set -u
program=$(realpath "$1")
status=0
fail() { echo "$1"; status=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# Qt's runtime folder, so that it has nothing to say about a missing one.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '{"ui_language":1,"ui_device_info":1,"ui_proto_config":1,"ui_debug":1}\n' >DefaultValue.json

# The limit only catches a window that never quits; a start takes a second or two.
QT_QPA_PLATFORM=offscreen timeout 120 "$program" --discovery-port 0 --quit-after-start \
  >start.out 2>start.err
code=$?
[ $code -eq 0 ] || fail "the window did not start and quit cleanly (status $code): $(cat start.err)"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >help.out 2>help.err
code=$?
[ $code -eq 0 ] || fail "--help without a display ended with status $code: $(cat help.err)"
[ "$(head -n 1 help.out)" = "usage: ovconfigtool [--discovery-port N] [--quit-after-start] [--help]" ] ||
  fail "--help printed: $(head -n 1 help.out)"

check_refused() {  # EXPECTED_MESSAGE ARG...
  local expected="$1"
  shift
  QT_QPA_PLATFORM=offscreen timeout 120 "$program" "$@" >refused.out 2>refused.err
  local code=$?
  [ $code -eq 2 ] || fail "'$*' ended with status $code, expected 2"
  [ "$(cat refused.err)" = "$expected" ] || fail "'$*' said '$(cat refused.err)', expected '$expected'"
}
check_refused "ovconfigtool: --discovery-port takes a UDP port from 0 to 65535, not '65536'" \
  --discovery-port 65536
check_refused "ovconfigtool: --discovery-port takes a UDP port from 0 to 65535, not '-1'" \
  --discovery-port=-1
check_refused "ovconfigtool: unknown argument '--quit' (see ovconfigtool --help)" --quit

[ $status -eq 0 ] && echo "$program starts, quits and checks its arguments"
exit $status
