#!/usr/bin/env bash
# Test runs that start at the same moment each get an X display of their own that accepts
# connections: several displays are started at once and none may be shared or unreachable.
set -euo pipefail
source "$(dirname "$0")/display.sh"
work=$(mktemp -d /tmp/langque-display-choice.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]:-}"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

runs=4
for round in 1 2 3; do
  for i in $(seq "$runs"); do
    (start_display "$work/xvfb.$i.log" && echo "$DISPLAY $XVFB_PID" >"$work/display.$i") &
  done
  wait
  displays=()
  for i in $(seq "$runs"); do
    [ -s "$work/display.$i" ] || fail "round $round: run $i got no display"
    read -r display pid <"$work/display.$i"
    pids+=("$pid")
    displays+=("$display")
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "round $round: $display does not answer"
  done
  shared=$(printf '%s\n' "${displays[@]}" | sort | uniq -d)
  [ -z "$shared" ] || fail "round $round: runs shared $shared (${displays[*]})"
  echo "round $round: ${displays[*]}"
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pids=()
  rm -f "$work"/display.*
done
echo "display choice: ok"
