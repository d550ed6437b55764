#!/usr/bin/env bash
# The real program under Xvfb while the product-information host and the web voice host take the connection
# and never answer: typing lands at once during both waits, "停止播放" withdraws the web voice wait, and TERM
# ends the program within a second with what was typed saved.
source "$(dirname "$0")/desktop.sh"
build=$1
start_desktop
run="$E2E_WORK/run"
make_run_directory "$build" "$run"
silent="$(dirname "$0")/silent_host.py"
start_host LANGQUE_HOST_PRODUCT_INFO python3 "$silent" "$E2E_WORK/product.log"
start_host LANGQUE_HOST_WEB_TTS python3 "$silent" "$E2E_WORK/web.log"

start_program "$run" "$E2E_WORK/app.log"
[ -s "$E2E_WORK/product.log" ] || fail "the version check did not connect"
type_text "typed at once"

# The fourth engine type, 多语言语音引擎, and a press of "开始合成" that waits for ever.
choose_engine_type 3
press_start
for _ in $(seq 50); do [ -s "$E2E_WORK/web.log" ] && break; sleep 0.1; done
[ -s "$E2E_WORK/web.log" ] || fail "the web voice host was not asked"
click_at 120 130
xdotool key --window "$WIN" ctrl+End
xdotool type --window "$WIN" --delay 30 " and more"
# "停止播放" (按钮2 at 8+311, 5+389, 56 x 25).
click_at 347 406
sleep 0.3
press_start
sleep 0.5
[ "$(grep -c connected "$E2E_WORK/web.log")" -eq 2 ] || fail "the second press did not ask again"

terminate_within_a_second

text=$(iconv -f GBK -t UTF-8 "$run/config.ini" | tr -d "\r") || fail "config.ini is not GBK"
grep -q '^编辑框_合成文本=typed at once and more$' <<<"$text" || fail "text not saved: $text"
echo "hosts that never answer: ok"
