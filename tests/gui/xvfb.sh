#!/usr/bin/env bash
# Starts or stops the one virtual display of the GUI tests.
#   xvfb.sh start STATEDIR   picks a free display, writes its number to STATEDIR/display
#   xvfb.sh stop STATEDIR    ends the Xvfb that start left
set -euo pipefail
action=$1 state=$2
case $action in
start)
  mkdir -p "$state"
  rm -f "$state/display" "$state/pid"
  # All of Xvfb's descriptors point away from the test's, so that CTest does
  # not wait for it; -displayfd writes the display number it chose.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
  echo $! >"$state/pid"
  for _ in $(seq 100); do
    [ -s "$state/display" ] && break
    sleep 0.1
  done
  [ -s "$state/display" ] || { echo "xvfb: no display" >&2; cat "$state/xvfb.log" >&2; exit 1; }
  echo "xvfb: display :$(cat "$state/display")"
  ;;
stop)
  [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null || true
  rm -f "$state/pid" "$state/display"
  ;;
esac
