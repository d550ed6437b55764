#!/usr/bin/env bash
# The real program under Xvfb, waiting for a web voice host that holds its answer: TERM ends the wait
# at once, the close runs, config.ini is saved and the program is gone within a second.
source "$(dirname "$0")/desktop.sh"
build=$1
start_desktop
run="$E2E_WORK/run"
make_run_directory "$build" "$run"

: >"$E2E_WORK/tone.mp3"
start_web_voice_host "$E2E_WORK/tone.mp3" "$E2E_WORK/requests.log" hold

start_program "$run" "$E2E_WORK/app.log"
type_text "held answer"
# The fourth engine type, 多语言语音引擎.
choose_engine_type 3
press_start
for _ in $(seq 50); do [ -s "$E2E_WORK/requests.log" ] && break; sleep 0.1; done
grep -q '^/gettts?' "$E2E_WORK/requests.log" || fail "the host was not asked"
sleep 0.5
kill -0 "$APP" || fail "the program ended before the signal"

terminate_within_a_second

[ -f "$run/config.ini" ] || fail "no config.ini written"
text=$(iconv -f GBK -t UTF-8 "$run/config.ini") || fail "config.ini is not GBK"
grep -q '^编辑框_合成文本=held answer' <<<"$text" || fail "text not saved: $text"
grep -q '^组合框_引擎类型=3' <<<"$text" || fail "engine type not saved: $text"
echo "terminate during a web wait: ok"
