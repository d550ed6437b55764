#!/usr/bin/env bash
# The real program under Xvfb as a desktop sees it: its window class is the menu entry's id and it
# carries the program's icon; it can be resized and moved, and comes back at that place and size;
# with xdg-open present but no browser, a click on the web site offers the address.
source "$(dirname "$0")/desktop.sh"
build=$1
start_desktop
run="$E2E_WORK/run"
make_run_directory "$build" "$run"

# An xdg-open that finds no browser, as on a desktop without one.
mkdir -p "$E2E_WORK/bin"
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' >"$E2E_WORK/bin/xdg-open"
chmod 755 "$E2E_WORK/bin/xdg-open"
export PATH="$E2E_WORK/bin:$PATH"

start_program "$run" "$E2E_WORK/app1.log"
class=$(xprop -id "$WIN" WM_CLASS)
[[ "$class" == *'"langque", "org.langque.Langque"'* ]] || fail "window class: $class"
icon=$(xprop -id "$WIN" _NET_WM_ICON)
[[ "$icon" == *"Icon (128 x 128)"* ]] || fail "no window icon: ${icon:0:200}"
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q "minimum size: 671 by 482" <<<"$hints" || fail "smallest size: $hints"
! grep -q "maximum size: 671 by 482" <<<"$hints" || fail "the window cannot grow: $hints"

# The site pane (x > 340 in the status bar): the opener fails and the address is offered.
click_at 500 471
box=$(wait_for_window "信息：") || fail "no box after the opener failed"
sleep 0.3
xdotool key Return
sleep 0.3

xdotool windowsize "$WIN" 900 640
xdotool windowmove "$WIN" 120 90
sleep 0.5
geometry=$(xdotool getwindowgeometry "$WIN")
grep -q "Geometry: 900x640" <<<"$geometry" || fail "not resized: $geometry"
import -window "$WIN" "$E2E_WORK/resized.png"
close_program
text=$(iconv -f GBK -t UTF-8 "$run/config.ini")
grep -q '^\[窗口\]' <<<"$text" || fail "no 窗口 section: $text"
grep -q '^宽度=900' <<<"$text" || fail "width not kept: $text"
grep -q '^高度=640' <<<"$text" || fail "height not kept: $text"

start_program "$run" "$E2E_WORK/app2.log"
geometry=$(xdotool getwindowgeometry "$WIN")
grep -q "Position: 120,90" <<<"$geometry" || fail "not at its place again: $geometry"
grep -q "Geometry: 900x640" <<<"$geometry" || fail "not at its size again: $geometry"
close_program
echo "desktop integration: ok"
