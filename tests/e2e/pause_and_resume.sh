#!/usr/bin/env bash
# The real program under Xvfb: while a long text is heard, its sentence is marked on screen; F6 holds
# the voice for a second and Alt+P ("继续播放(P)") lets it go on. The recording of the sink has the second of silence
# and no stretch lost or heard twice: it is the saved WAV with the hold put in (held_sound.py).
# With a second argument, screenshots are kept in that directory.
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/sound.sh"
build=$1
shots=${2:-}
start_sound_desktop "$build"
[ -f "$run/libmsc.so" ] || fail "engine library not built"
# The lexicon lies beside the library, as installed: the voice reads by words, and the marks go by them.
cp "$build/mandarin.lex" "$run/"

start_program "$run" "$E2E_WORK/app.log"
type_text "今天天气很好，我们一起去公园散步。小鸟在树上唱歌，花儿都开了。我们一起去公园散步吧！"

# The text box's pixels inside the window: a marked sentence changes them. Taken with the focus
# elsewhere, as it is once "开始合成" has been pressed, so that no caret blinks in them.
box_pixels() { import -window "$WIN" -crop 340x300+25+35 +repage -depth 8 gray:- | md5sum; }
xdotool key Tab
sleep 0.3
before=$(box_pixels)
start_recording "$E2E_WORK/held.raw"
press_start
sleep 4
[ -n "$shots" ] && import -window root "$shots/speaking.png"
[ "$(box_pixels)" != "$before" ] || fail "nothing is marked while the text is heard"
xdotool key F6
sleep 0.5
[ -n "$shots" ] && import -window root "$shots/held.png"
sleep 0.5
xdotool key alt+p # the caption's accelerator lets it go on
sleep 12 # the rest of about ten seconds of speech, and the sink's tail
stop_recording
[ "$(box_pixels)" = "$before" ] || fail "the mark stayed after the speech ended"

save_speech
wav="$run/合成语音.wav"
[ -f "$wav" ] || fail "合成语音.wav not written"
python3 "$(dirname "$0")/held_sound.py" "$E2E_WORK/held.raw" "$wav" 1.0 || fail "the held sound was not heard as the WAV with a pause"
close_program
echo "pause and resume: ok"
