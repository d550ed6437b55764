# Shared by the end-to-end scripts: a private X display and PulseAudio server for the real program.
# Source it, then call start_desktop; everything started is stopped on exit.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

E2E_WORK=$(mktemp -d /tmp/langque-e2e.XXXXXX)
E2E_PIDS=()

stop_desktop() {
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  [ -n "${PULSE_RUNTIME_PATH:-}" ] && pactl exit >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$E2E_WORK"
}
trap stop_desktop EXIT

start_desktop() {
  # The version check at start-up asks a local port where nothing answers unless a script says otherwise.
  export LANGQUE_HOST_PRODUCT_INFO=${LANGQUE_HOST_PRODUCT_INFO:-127.0.0.1:9}
  start_display "$E2E_WORK/xvfb.log" || fail "no X display"
  E2E_PIDS+=("$XVFB_PID")

  export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  export HOME="$E2E_WORK/home"
  # The user's config directory is the private home's, never the caller's.
  unset XDG_CONFIG_HOME
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no --system=false --exit-idle-time=-1 -n \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=e2e" \
    --log-target=file:"$E2E_WORK/pulse.log" &
  E2E_PIDS+=($!)
  # A loaded machine may take seconds to start it; a script that went on without it would fail later
  # with a less helpful message.
  local _ up=""
  for _ in $(seq 300); do
    pactl info >/dev/null 2>&1 && { up=1; break; }
    sleep 0.1
  done
  [ -n "$up" ] || fail "the sound server did not start: $(cat "$E2E_WORK/pulse.log" 2>/dev/null)"
  pactl set-default-sink e2e >/dev/null 2>&1 || true
}

# Copies the program (and the engine library when built) into a fresh run directory.
make_run_directory() {
  local build=$1 dir=$2
  mkdir -p "$dir"
  cp "$build/langque" "$dir/"
  [ -f "$build/libmsc.so" ] && cp "$build/libmsc.so" "$dir/"
  return 0
}

wait_for_window() {
  local name=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name "$name" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "window '$name' did not appear" >&2
  return 1
}

# The program's own words end a failure's report: a sanitizer's finding is there, and the log goes with the
# work directory.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${APP_LOG:-}" ] && [ -s "$APP_LOG" ] && tail -n 200 "$APP_LOG" >&2
  exit 1
}

# Starts a local stand-in host, a command that prints its port first, and points the program at it:
# the variable named first becomes 127.0.0.1:PORT. HOST_PID is the host's pid.
start_host() {
  local variable=$1 port="$E2E_WORK/$1.port"
  shift
  "$@" >"$port" &
  HOST_PID=$!
  E2E_PIDS+=("$HOST_PID")
  for _ in $(seq 50); do [ -s "$port" ] && break; sleep 0.1; done
  [ -s "$port" ] || fail "the host for $variable did not start"
  export "$variable=127.0.0.1:$(cat "$port")"
}

# The web voice host: answers with the MP3 and logs each request; "hold" keeps each answer back.
start_web_voice_host() {
  start_host LANGQUE_HOST_WEB_TTS python3 "$(dirname "${BASH_SOURCE[0]}")/tts_host.py" "$@"
}

# Starts the program of a run directory, with any further arguments, and waits for its main window: APP is
# its pid, WIN the window.
start_program() {
  local run=$1 log=$2
  APP_LOG=$log
  "$run/langque" "${@:3}" >"$log" 2>&1 &
  APP=$!
  WIN=$(wait_for_window "朗雀语音合成工具V2.1")
  # The title comes before the engine set-up; input sent meanwhile waits for it. A moment for the window to be
  # mapped and painted.
  sleep 0.5
}

# Gives every character of the text that the keyboard lacks a key of its own until the display ends.
# Left to itself, xdotool maps such a character onto a spare key for one keystroke and restores the
# key at once; a program that reads the changed map late (a loaded machine) finds the key empty
# again, and the character is lost.
map_characters() {
  local LC_ALL=C.UTF-8
  local text=$1 spare=() mapped=" " ch i
  mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    [ "$(printf '%d' "'$ch")" -gt 127 ] || continue
    [[ "$mapped" == *"$ch"* ]] && continue
    # Two keys stay spare for xdotool's own use.
    [ ${#spare[@]} -gt 2 ] || break
    xmodmap -e "keycode ${spare[0]} = $(printf 'U%04X' "'$ch")"
    spare=("${spare[@]:1}")
    mapped+=$ch
  done
  # The map changed before any of the keystrokes: the program reads it when told, ahead of them.
  return 0
}

# Types text into the window that has the focus.
type_keys() {
  map_characters "$1"
  xdotool type --delay 30 "$1"
}

# Replaces the text box's content by typing, as a user would.
type_text() {
  map_characters "$1"
  xdotool mousemove --window "$WIN" 120 130 click 1
  xdotool key --window "$WIN" ctrl+a BackSpace
  xdotool type --window "$WIN" --delay 30 "$1"
  sleep 0.3
}

# Clicks a point of the main window, given in window coordinates.
click_at() {
  xdotool mousemove --window "$WIN" "$1" "$2" click 1
}

# 组合框_引擎类型 (at 392+83+80, 5+29+10): opened, and the item that many places below the first taken.
choose_engine_type() {
  local keys=() i
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  click_at 555 44
  sleep 0.3
  xdotool key "${keys[@]}" Return
  sleep 0.3
}

# Asks the program to end, as a logout does, and expects a clean exit.
close_program() {
  kill -TERM "$APP"
  wait "$APP" || fail "program did not end cleanly"
}

# "开始合成" (按钮_开始合成 at 474,367, 98 x 56).
press_start() {
  click_at 523 395
}

# "保存语音" (按钮_保存语音 at 583,391, 64 x 32): takes the proposed name in the run directory and
# dismisses the "导出成功:" message.
save_speech() {
  click_at 615 407
  sleep 1.5
  xdotool key Return
  sleep 1
  xdotool key Return
  sleep 0.5
}

# Sends TERM to the program and fails unless it has ended cleanly within a second.
terminate_within_a_second() {
  local sent ended took_ms
  sent=$(date +%s%N)
  kill -TERM "$APP"
  for _ in $(seq 300); do kill -0 "$APP" 2>/dev/null || break; sleep 0.01; done
  ended=$(date +%s%N)
  kill -0 "$APP" 2>/dev/null && fail "the program still runs 3 s after TERM"
  wait "$APP" || fail "program did not end cleanly"
  took_ms=$(((ended - sent) / 1000000))
  echo "TERM to exit: $took_ms ms"
  [ "$took_ms" -lt 1000 ] || fail "the program took $took_ms ms to end"
}
