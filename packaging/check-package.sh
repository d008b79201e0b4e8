#!/usr/bin/env bash
# The packaged game as a player's machine gets it: the desktop entry, metainfo and man page
# validate, `cpack` makes a .deb whose dependencies install here, and the game unpacked from it
# into a scratch root starts headless and in a window.
#   check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
id=org.skyshell.Skyshell

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps cpack groff lintian readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (./run test installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch" || true' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

desktop-file-validate "$source/$id.desktop"
appstreamcli validate --no-net --strict "$source/$id.metainfo.xml"
warnings=$(groff -man -Tutf8 -ww -z "$source/skyshell.6" 2>&1)
[ -z "$warnings" ] || fail "man page: $warnings"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" || {
  cat "$scratch/cpack.log"
  fail "cpack"
}
deb=$(echo "$scratch"/package/skyshell_[0-9]*.deb)
[ -f "$deb" ] || fail "no .deb made"
dbgsym=$(echo "$scratch"/package/skyshell-dbgsym_*.deb)
[ -f "$dbgsym" ] || fail "no debug symbols package made"

# Lintian accepts the package: no errors. The warnings and notes it still gives are listed (and
# explained in the packaging notes); a new kind of warning fails, so none slips in unseen.
lintian --tag-display-limit 0 --display-info "$deb" "$dbgsym" >"$scratch/lintian.txt" 2>&1 || true
cat "$scratch/lintian.txt"
if grep -q '^E: ' "$scratch/lintian.txt"; then fail "lintian errors: $(grep '^E: ' "$scratch/lintian.txt")"; fi
known_warnings=" "
while read -r tag; do
  [[ "$known_warnings" == *" $tag "* ]] || fail "a new lintian warning: $tag"
done < <(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' "$scratch/lintian.txt" | sort -u)
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2-2.0-0 libgl1 libegl1 libtomlplusplus3 libfontconfig1 libdw1; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# What it depends on can be installed on this Debian.
if [ "$(id -u)" -eq 0 ]; then apt-get install --simulate -qq "$deb" >/dev/null || fail "apt cannot install $deb"; fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
appstreamcli validate-tree --no-net --strict "$root"
game=$root/usr/games/skyshell
window=$root/usr/libexec/skyshell/skyshell
for file in "$game" "$window" "$root/usr/share/applications/$id.desktop" "$root/usr/share/metainfo/$id.metainfo.xml" \
  "$root/usr/share/man/man6/skyshell.6.gz" "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "$root/usr/share/skyshell/data/combat.toml" "$root/usr/share/doc/skyshell/copyright" "$root/usr/share/doc/skyshell/changelog.gz"; do
  [ -f "$file" ] || fail "not in the package: ${file#"$root"}"
done
# Both programs stripped and hardened; the symbols of each are in the debug package by build-id.
dpkg-deb -x "$dbgsym" "$scratch/dbgsym"
for program in "$game" "$window"; do
  [[ "$(file -b "$program")" == *", stripped"* ]] || fail "not stripped: ${program#"$root"}"
  readelf -d "$program" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "not bound at start: ${program#"$root"}"
  build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  [ -n "$build_id" ] || fail "no build-id: ${program#"$root"}"
  [ -f "$scratch/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
    fail "no debug symbols for ${program#"$root"} (build-id $build_id)"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ "$(file -b "$icon")" == "PNG image data, $size x $size,"* ]] || fail "icon $size: $(file -b "$icon")"
done

"$game" --version | grep -qx "skyshell [0-9.]*" || fail "--version"
env -i PATH=/usr/bin:/bin HOME="$scratch/home" "$game" --headless --frames 120 --autopilot --scene 1 \
  --dump "$scratch/dump.json" || fail "the installed game's headless run"
grep -q '"frame": *120' "$scratch/dump.json" || fail "the headless run stopped early"
# Every command of the menu entry starts the game.
sed -n 's/^Exec=skyshell//p' "$root/usr/share/applications/$id.desktop" | while read -r args; do
  # shellcheck disable=SC2086 # the entry's own words
  env -i PATH=/usr/bin:/bin HOME="$scratch/home" "$game" $args --headless --frames 10 || fail "menu entry: skyshell $args"
done
env -i PATH=/usr/bin:/bin HOME="$scratch/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" \
  --frames 30 --scene 1 --screenshot "$scratch/shot.png" || fail "the installed game's window run"
[[ "$(file -b "$scratch/shot.png")" == "PNG image data, 1280 x 720,"* ]] || fail "no screenshot"

# On a real X server (a virtual one here) the window carries the icon and the class the desktop
# entry names.
if command -v xvfb-run >/dev/null && command -v xprop >/dev/null; then
  cat >"$scratch/window.sh" <<EOS
"$game" --frames 100000 --settings "$scratch/window.toml" >/dev/null 2>&1 &
game=\$!
for _ in \$(seq 100); do
  xprop -name Skyshell _NET_WM_ICON WM_CLASS >"$scratch/xprop.txt" 2>/dev/null && break
  sleep 0.2
done
kill \$game
wait \$game || true
EOS
  SDL_AUDIODRIVER=dummy xvfb-run -a bash "$scratch/window.sh"
  grep -q "Icon (64 x 64)" "$scratch/xprop.txt" || fail "no window icon: $(head -3 "$scratch/xprop.txt")"
  class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$id.desktop")
  grep -q "WM_CLASS(STRING) = \"$class\"" "$scratch/xprop.txt" || fail "window class is not $class"
fi
echo "package $(basename "$deb"): files valid, installs, starts headless and in a window"
