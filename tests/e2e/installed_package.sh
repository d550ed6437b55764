#!/usr/bin/env bash
# The Debian package: built from the build tree, lintian clean, unpacked into a scratch root, its
# desktop entry and metainfo valid, and the unpacked program starts under Xvfb, finds its engine library in its installed
# layout (a sanitized build too, whose loader ignores the run path) and speaks. Run by root, it writes
# nothing into its own directories: the settings go to the user's config directory and the save dialog
# opens in the user's home.
source "$(dirname "$0")/desktop.sh"
source "$(dirname "$0")/sound.sh"
build=$1
source_dir=$(realpath "$(dirname "$0")/../..")
unset LD_LIBRARY_PATH

deb=$(bash "$source_dir/scripts/package.sh" "$E2E_WORK/out" "$build" 2>"$E2E_WORK/package.log" | tail -n 1)
[ -f "$deb" ] || fail "no package built: $(cat "$E2E_WORK/package.log")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6multimedia6 libespeak-ng1 espeak-ng-data qt6-translations-l10n; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed"
done

# Debian's own checks of the package: no error and no warning.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$E2E_WORK/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$E2E_WORK/lintian.log")"
! grep -E '^(E|W): ' "$E2E_WORK/lintian.log" || fail "lintian: $(cat "$E2E_WORK/lintian.log")"

root="$E2E_WORK/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entry invalid"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$E2E_WORK/appstream.log" 2>&1 ||
  fail "metainfo invalid: $(cat "$E2E_WORK/appstream.log")"
icon=$(sed -n 's/^Icon=//p' "$root"/usr/share/applications/*.desktop)
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
  file "$root/usr/share/icons/hicolor/$size/apps/$icon.png" | grep -q "PNG image data, ${size/x/ x }" ||
    fail "no $size icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
readelf -d "$root/usr/bin/langque" | grep -q 'RUNPATH.*\$ORIGIN/../lib/langque' || fail "no run path to the engine"

start_desktop
keep_sink_in_step
start_program "$root/usr/bin" "$E2E_WORK/app.log"
grep -q "$root/usr/lib/langque/libmsc.so" "/proc/$APP/maps" || fail "the engine library was not the installed one"
grep -q "$root/usr/lib/langque/mandarin.lex" "/proc/$APP/maps" || fail "the engine did not map its Mandarin lexicon from beside itself"
type_text "你好，世界。"
start_recording "$E2E_WORK/speech.raw"
press_start
sleep 3
stop_recording
loud=$(rms_of "$E2E_WORK/speech.raw")
echo "monitor RMS of the installed program: $loud"
[ "$loud" -gt 300 ] || fail "the installed program was not heard (RMS $loud)"
save_speech
[ -f "$HOME/合成语音.wav" ] || fail "the save dialog did not propose the user's home"
close_program

config="$HOME/.config/langque/config.ini"
[ -f "$config" ] || fail "no config.ini in the user's config directory"
iconv -f GBK -t UTF-8 "$config" | grep -q '^编辑框_合成文本=你好，世界。' || fail "typed text not kept"
for dir in usr/bin usr/lib/langque; do
  left=$(cd "$root/$dir" && ls -A | grep -v -x -e langque -e libmsc.so -e mandarin.lex || true)
  [ -z "$left" ] || fail "the installed program wrote into /$dir: $left"
done
echo "installed package: ok"
