#!/usr/bin/env bash
# The real program under Xvfb with LANGQUE_HOST_SERVICE on a local stand-in: a press on the left of the
# status bar opens the feedback window; a message and the captcha typed and submitted from the keyboard
# reach the service with the captcha's session cookie, and the service's answer is shown.
source "$(dirname "$0")/desktop.sh"
build=$1
start_desktop
run="$E2E_WORK/run"
make_run_directory "$build" "$run"
export TMPDIR="$E2E_WORK/tmp"
mkdir -p "$TMPDIR"

log="$E2E_WORK/requests.log"
start_host LANGQUE_HOST_SERVICE "$build/tests/e2e/e2e_service_host" "$log"

# Waits until a line matching the pattern is in the request log.
wait_for_request() {
  for _ in $(seq 100); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  fail "the service never saw $1: $(cat "$log")"
}
# Waits until no message box is open.
wait_for_no_box() {
  for _ in $(seq 50); do xdotool search --name "信息：" >/dev/null 2>&1 || return 0; sleep 0.1; done
  fail "a message box stayed open"
}

start_program "$run" "$E2E_WORK/app.log"
# The status bar runs along the bottom; its first two panes (x < 270) open the feedback window.
click_at 100 471
feedback=$(wait_for_window "朗雀软件 - 在线反馈") || fail "no feedback window"
wait_for_request "^GET /softapi/index.php/api/V/v"
xdotool windowfocus "$feedback" 2>/dev/null || true
sleep 0.5

# Focus starts in the nickname; Tab walks nickname, type, message, the tick box, the captcha.
xdotool type --delay 30 "tester"
xdotool key Tab Tab
type_keys "hello 你好 keyboard"
xdotool key Tab Tab
xdotool type --delay 30 "ab12"
xdotool key Return
wait_for_window "信息：" >/dev/null || fail "no confirmation"
sleep 0.3
xdotool key Return
wait_for_request "^POST /softapi/index.php/api/Api/submit"
wait_for_window "信息：" >/dev/null || fail "the answer was not shown"
sleep 0.3
xdotool key Return
wait_for_no_box

submit=$(grep "^POST /softapi/index.php/api/Api/submit" "$log")
expected="body=name=tester&mail=%E6%97%A0&type=1&content=hello%20%E4%BD%A0%E5%A5%BD%20keyboard&verify=ab12&soft=10"
[[ "$submit" == *"$expected" ]] || fail "unexpected submit: $submit"
# The submit carries the session the captcha before it set.
captcha_cookie=$(grep -B100 "^POST /softapi/index.php/api/Api/submit" "$log" | grep "/api/V/v" | tail -n 1 \
  | sed 's/.*\tset=\([^\t]*\).*/\1/')
[ -n "$captcha_cookie" ] || fail "no captcha before the submit: $(cat "$log")"
[[ "$submit" == *"cookie=$captcha_cookie"$'\t'* ]] || fail "submit without the captcha's cookie $captcha_cookie: $submit"
# Every submit consumes the captcha: a new one follows.
wait_for_request "set=PHPSESSID=s2"
grep -q "^UNEXPECTED" "$log" && fail "unexpected requests: $(cat "$log")"

xdotool key Escape
for _ in $(seq 50); do xdotool search --name "朗雀软件 - 在线反馈" >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --name "朗雀软件 - 在线反馈" >/dev/null 2>&1 && fail "the feedback window stayed open"
leftover=$(find "$TMPDIR" -name 'imgcode_*')
[ -z "$leftover" ] || fail "captcha files left behind: $leftover"

close_program
echo "feedback: ok"
