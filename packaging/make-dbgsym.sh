#!/usr/bin/env bash
# The debug symbols of the packaged programs as a package of their own, as Debian makes them:
# each program's symbols and line tables in /usr/lib/debug/.build-id/XX/YYYY.debug, found by the
# build-id the stripped program keeps.
#   make-dbgsym.sh OUT_DIR VERSION PROGRAM...   (the programs as built, not yet stripped)
set -euo pipefail
out=$1 version=$2
shift 2
arch=$(dpkg --print-architecture)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
ids=()
for program in "$@"; do
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || { echo "make-dbgsym: $program has no build-id" >&2; exit 1; }
  mkdir -p "$root/usr/lib/debug/.build-id/${id:0:2}"
  objcopy --only-keep-debug --compress-debug-sections "$program" "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  chmod 0644 "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  ids+=("$id")
done
# The licence and changelog are the main package's, as debhelper links them.
mkdir -p "$root/usr/share/doc"
ln -s skyshell "$root/usr/share/doc/skyshell-dbgsym"
mkdir -p "$root/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: skyshell-dbgsym
Source: skyshell
Version: $version
Architecture: $arch
Maintainer: Skyshell developers <skyshell@example.org>
Installed-Size: $size
Depends: skyshell (= $version)
Section: debug
Priority: optional
Auto-Built-Package: debug-symbols
Build-Ids: ${ids[*]}
Description: debug symbols for skyshell
 The symbols and source line tables of the skyshell programs, so a crash log
 names the game's functions and source lines.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
find "$root" -type d -exec chmod 0755 {} +
dpkg-deb --root-owner-group --build "$root" "$out/skyshell-dbgsym_${version}_${arch}.deb" >/dev/null
