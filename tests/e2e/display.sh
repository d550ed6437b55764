# A private X display for a test. Source it, then call start_display LOG.
#
# Xvfb picks the display number itself (-displayfd): it takes the first number whose socket it can
# bind, which the system gives to one server only, so test runs started at the same moment (several
# work trees, ctest -j) never share a display. It writes the number once it accepts connections.
# It keeps its state, the keyboard map among it, when the last client leaves (-noreset). Its screen is
# 1024x768 unless E2E_SCREEN says otherwise (WIDTHxHEIGHTxDEPTH).

# Starts the server, sets DISPLAY and XVFB_PID, and returns once a client has connected; fails with
# the server's log when it does not come up within a minute (a loaded machine starts it slowly).
start_display() {
  local log=$1 pipe number=""
  pipe=$(mktemp -d /tmp/langque-display.XXXXXX)
  mkfifo "$pipe/number"
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$pipe/number" >"$log" 2>&1 &
  XVFB_PID=$!
  # The server closes the pipe without a number when it fails: the read ends at once then.
  read -r -t 60 number <"$pipe/number" || true
  rm -rf "$pipe"
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "Xvfb gave no display: $(cat "$log")" >&2
    return 1
  fi
  export DISPLAY=":$number"
  local _
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "display $DISPLAY does not accept connections: $(cat "$log")" >&2
  return 1
}
