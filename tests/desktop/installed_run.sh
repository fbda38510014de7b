#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that everything a desktop needs
# is in place, and plays the installed game headless from there.
set -uo pipefail
cmake=$1
build=$2
app_id=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$*" >&2; exit 1; }

# A tree that borrows another build's resources through a link (the sanitizer build)
# cannot be installed: the other tree's own run covers it.
if [ -L "$build/resources" ]; then
  echo "skipped: $build/resources is a link to another build's resources"
  exit 77
fi

"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { tail -5 "$prefix/install.log" >&2; fail "cmake --install failed"; }

for f in bin/dustvale "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/dustvale/settings/dustvale.toml share/dustvale/icons/dustvale.png; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for size in 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x${size}/apps/dustvale.png
  [ -s "$prefix/$icon" ] || fail "not installed: $icon"
  dims=$(od -An -tu1 -j16 -N8 "$prefix/$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$icon is $dims"
done
grep -q "^Icon=dustvale$" "$prefix/share/applications/$app_id.desktop" || fail "the entry names another icon"

# The installed program finds its resources under the prefix by itself.
printf 'wait 5000\nprint\n' >"$prefix/script.txt"
out=$(cd / && "$prefix/bin/dustvale" --headless --seed 1 --script "$prefix/script.txt" 2>"$prefix/run.err")
status=$?
[ $status -eq 0 ] || { tail -5 "$prefix/run.err" >&2; fail "the installed game ended with status $status"; }
case $out in
  view=*" screen=intro:"*) echo "installed game: $out" ;;
  *) fail "unexpected state from the installed game: $out" ;;
esac
