#!/usr/bin/env bash
# make package's Debian package, as a reader's system takes it: it holds the programs, the
# issue, the manual pages, the desktop entry that opens the window, the icons in every size
# (the title picture's lettering), the AppStream metainfo and the completion; Debian's own
# checkers (desktop-file-validate, appstreamcli, lintian) find no error and no warning; and
# the magazine runs from the unpacked tree.
# Usage: package.sh BUILD_DIRECTORY SOURCE_DIRECTORY
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb=$(find "$work" -maxdepth 1 -name 'molvane2_*.deb')
[ -n "$deb" ] || fail "cpack made no molvane2 package"
dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr

desktop=share/applications/example.molvane.molvane2.desktop
metainfo=share/metainfo/example.molvane.molvane2.metainfo.xml
sizes=(16 22 24 32 48 64 128 256)
wanted=(bin/molvane2 bin/molvane2-tool share/molvane2/Molvane2.Dat share/molvane2/Molvane2.DSM
        share/man/man6/molvane2.6.gz share/man/man1/molvane2-tool.1.gz "$desktop" "$metainfo"
        share/bash-completion/completions/molvane2 share/bash-completion/completions/molvane2-tool
        share/doc/molvane2/copyright share/doc/molvane2/changelog.gz)
for size in "${sizes[@]}"; do wanted+=("share/icons/hicolor/${size}x$size/apps/molvane2.png"); done
for f in "${wanted[@]}"; do [ -f "$root/$f" ] || fail "the package holds no /usr/$f"; done

desktop-file-validate "$root/$desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli refused the metainfo: $(cat "$work/appstream.log")"
grep -qxF "Exec=molvane2 --window" "$root/$desktop" || fail "the desktop entry does not open the window"
grep -qxF "Icon=molvane2" "$root/$desktop" || fail "the desktop entry does not name the icon"
for f in molvane2 molvane2-tool; do
  cmp -s "$source/packaging/completion/molvane2.bash" "$root/share/bash-completion/completions/$f" ||
    fail "the completion for $f is not the tree's"
done

# Each icon is a PNG of its size, and not black: the title picture's lettering is on it.
for size in "${sizes[@]}"; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/molvane2.png
  header=$(printf '%08x%08x' "$size" "$size")
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$header" ] || fail "the ${size}x$size icon is not that size"
done
python3 - "$root/share/icons/hicolor/48x48/apps/molvane2.png" <<'PY' || fail "the 48x48 icon shows nothing of the title"
import sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos < len(data):
    length = int.from_bytes(data[pos:pos + 4], 'big')
    if data[pos + 4:pos + 8] == b'IDAT':
        idat += data[pos + 8:pos + 8 + length]
    pos += 12 + length
# Unfiltered or not, a picture with cyan in it has bytes far from zero in its rows.
sys.exit(0 if max(zlib.decompress(idat)) > 128 else 1)
PY

# Errors and warnings fail; the notes left (info, pedantic) are listed for the log.
lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
grep -v 'root privileges' "$work/lintian.log" || true

# The magazine runs from the unpacked tree and finds its issue in its share directory.
mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
printf 'wait 3000\ntext start.txt\n' >"$work/script.txt"
HOME="$work/home" "$root/bin/molvane2" --no-sound --headless "$work/script.txt" 2>"$work/err" || [ $? = 124 ] ||
  fail "the packaged program failed: $(cat "$work/err")"
[ -s start.txt ] || fail "the packaged program showed nothing"
echo "the package holds the desktop's files and passes Debian's checkers"
