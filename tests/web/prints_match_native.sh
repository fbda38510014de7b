#!/usr/bin/env bash
# The page's script runner prints exactly what the native headless runner prints for
# the same script, seed and start time: the demo script, and the README's rooms tour
# with a `print` after every step (the tour itself prints nothing).
#
#   prints_match_native.sh DUSTVALE_BINARY SOURCE_DIR SITE_DIR
# Exit status 77 (skipped) without a built site, chromium or puppeteer-core.
set -euo pipefail
bin=$1 src=$2 site=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/resources.json" ]; then echo "no web build in $site (scripts/build-web)"; exit 77; fi
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then echo "no chromium"; exit 77; fi
if ! node -e "require('${PUPPETEER_DIR:-$src/build-web/node/node_modules}/puppeteer-core')" 2>/dev/null; then
    echo "no puppeteer-core (scripts/build-web installs it)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now=1767225600  # one start time for both runners

awk '{print} /^(tap|wait|alert|key)/{print "print"}' "$src/scripts/rooms-tour.txt" |
    grep -v '^shot' > "$work/tour.txt"
grep -v '^shot' "$src/scripts/demo.txt" > "$work/demo.txt"

status=0
compare() {
    local name=$1; shift
    mkdir -p "$work/data-$name"
    "$bin" --headless --seed 1 --now $now --data-dir "$work/data-$name" --script "$work/$name.txt" "$@" \
        > "$work/$name.native" 2>/dev/null
    node "$here/page_runner.mjs" "$site" "$work/$name.txt" --seed 1 --now $now \
        $([ "${1:-}" = --demo ] && echo --demo) > "$work/$name.page"
    if ! diff -u "$work/$name.native" "$work/$name.page" > "$work/$name.diff"; then
        echo "FAIL: $name prints differ (native vs page):"
        head -40 "$work/$name.diff"
        status=1
    else
        echo "ok: $name, $(wc -l < "$work/$name.native") identical lines"
    fi
    [ -s "$work/$name.native" ] || { echo "FAIL: $name printed nothing"; status=1; }
}
compare demo --demo
compare tour
exit $status
