#!/usr/bin/env bash
# The real program under Xvfb against a product-information stand-in over TLS and a download host: the
# mandatory update is announced, the update window is driven from the keyboard, the package is unpacked
# in the run directory and the new program runs after "关闭(&Q)".
source "$(dirname "$0")/desktop.sh"
build=$1
# "share": the package is offered behind a cloud-drive share link that the update window resolves first.
# "installed": the program is laid out as installed; the update goes to the user's config directory and
# the installed files stay as they were.
mode=${2:-}
via=""
[ "$mode" = share ] && via=share
start_desktop
if [ "$mode" = installed ]; then
  program="$E2E_WORK/prefix/bin"
  mkdir -p "$program" "$E2E_WORK/prefix/lib/langque"
  cp "$build/langque" "$program/"
  cp "$build/libmsc.so" "$E2E_WORK/prefix/lib/langque/"
  run="$HOME/.config/langque"
else
  run="$E2E_WORK/run"
  make_run_directory "$build" "$run"
  program=$run
fi
marker="$E2E_WORK/new-version-ran"

"$build/tests/e2e/e2e_update_host" "$marker" "$E2E_WORK/requests.log" $via >"$E2E_WORK/host.out" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -s "$E2E_WORK/host.out" ] && break; sleep 0.1; done
read -r product download cert redirect <"$E2E_WORK/host.out" || fail "update host did not start"
[ "$redirect" = "-" ] && redirect=""
[ -f "$cert" ] || fail "no certificate"

APP_LOG="$E2E_WORK/app.log"
LANGQUE_HOST_PRODUCT_INFO="127.0.0.1:$product" SSL_CERT_FILE="$cert" LANGQUE_CONNECT_TO="$redirect" "$program/langque" >"$APP_LOG" 2>&1 &
APP=$!
E2E_PIDS+=($APP)

wait_for_window "信息：" >/dev/null || fail "no new-version notice"
sleep 0.5
xdotool key Return
UWIN=$(wait_for_window "在线更新") || fail "no update window"
sleep 0.5
xdotool key alt+u

for _ in $(seq 100); do
  grep -q "$marker" "$run/langque" 2>/dev/null && [ ! -e "$run/gx.tmp" ] && [ ! -e "$run/langque.rar" ] && break
  sleep 0.2
done
grep -q "$marker" "$run/langque" || fail "package not unpacked over the program"
[ -x "$run/langque" ] || fail "new program not executable"
[ "$(cat "$run/readme.txt")" = "new version" ] || fail "nested file not unpacked flat"
[ ! -e "$run/gx.tmp" ] || fail "gx.tmp left behind"
[ ! -e "$run/langque.rar" ] || fail "package not deleted"
sleep 0.5

xdotool key alt+q
for _ in $(seq 50); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "program still running after 关闭(&Q)"
wait "$APP" || fail "program did not end cleanly"
for _ in $(seq 50); do [ -f "$marker" ] && break; sleep 0.1; done
[ -f "$marker" ] || fail "new program did not run"
grep -q "^type=softinfo&sid=32	Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)$" "$E2E_WORK/requests.log" \
  || fail "version request not as expected: $(cat "$E2E_WORK/requests.log")"
# The window was in use while the check waited: what it held is saved as at any close.
[ -f "$run/config.ini" ] || fail "settings not saved by a program that the update ended"
if [ "$mode" = installed ]; then
  cmp -s "$program/langque" "$build/langque" || fail "the installed program was changed"
  cmp -s "$E2E_WORK/prefix/lib/langque/libmsc.so" "$build/libmsc.so" || fail "the installed engine was changed"
  left=$(cd "$E2E_WORK/prefix" && find . -type f ! -path ./bin/langque ! -path ./lib/langque/libmsc.so)
  [ -z "$left" ] || fail "the update wrote into the installed directories: $left"
fi
echo "update: ok"
