#!/usr/bin/env bash
# The real program's command-line face where it meets the desktop: a text spoken without -o is heard on
# the sound server (and no window opens), and a lone file argument, as a launcher passes it, opens the
# window with that file imported.
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/sound.sh"
build=$1
start_sound_desktop "$build"
[ -f "$run/libmsc.so" ] || fail "engine library not built"

start_recording "$E2E_WORK/silence.raw"
sleep 1
stop_recording
start_recording "$E2E_WORK/speech.raw"
"$run/langque" "今天天气很好。我们去公园散步吧。" 2>"$E2E_WORK/cli.err" || fail "exit $?: $(cat "$E2E_WORK/cli.err")"
stop_recording
[ ! -s "$E2E_WORK/cli.err" ] || fail "messages on standard error: $(cat "$E2E_WORK/cli.err")"
xdotool search --name "朗雀语音合成工具" >/dev/null 2>&1 && fail "a window opened"
quiet=$(rms_of "$E2E_WORK/silence.raw")
loud=$(rms_of "$E2E_WORK/speech.raw")
echo "monitor RMS: silence $quiet, speech $loud"
[ "$loud" -gt 300 ] && [ "$loud" -gt $((quiet * 10 + 100)) ] || fail "no speech heard (RMS $loud against $quiet)"

printf '\xEF\xBB\xBF从桌面打开的文件' >"$E2E_WORK/opened.txt"
start_program "$run" "$E2E_WORK/app.log" "$E2E_WORK/opened.txt"
sleep 0.5
close_program
text=$(iconv -f GBK -t UTF-8 "$run/config.ini") || fail "config.ini is not GBK"
grep -q '^编辑框_合成文本=从桌面打开的文件.\?$' <<<"$text" || fail "the file was not imported: $text"
echo "command line on the desktop: ok"
