#!/usr/bin/env bash
# The page against the publisher's loopback server, as scripts/sample-news runs the
# desktop game: the start-up report arrives, the signed configuration is taken, the
# sample news package is fetched, verified, unpacked and shown; with the server down
# the game plays on.
#
#   news_from_publisher.sh BUILD_DIR SOURCE_DIR SITE_DIR
# Exit status 77 (skipped) without a built site, chromium or puppeteer-core.
set -euo pipefail
build=$1 src=$2 site=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$site/resources.json" ]; then echo "no web build in $site (scripts/build-web)"; exit 77; fi
if [ ! -x "${CHROMIUM:-/usr/bin/chromium}" ]; then echo "no chromium"; exit 77; fi
work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

mkdir -p "$work/served"
sed "s#^base_url = .*#base_url = \"http://127.0.0.1:$port/backbone/\"#" \
    "$build/resources/settings/dustvale.toml" > "$work/settings.toml"
key=$("$build/dustvale-publish" pack --settings "$work/settings.toml" \
        "$build/resources/news/sample/dvnews1" "$work/served/dvnews1.zip" | sed -n 's/^key //p')
"$build/dustvale-publish" sign-config --settings "$work/settings.toml" \
    "NEW_SERVER_CONFIG=1:NEWSLIST_ID=dvnews1:NEWSLIST_ID_KEY=$key:NEWSLIST_SEC_DELTA=30" \
    | tr -d '\n' > "$work/served/answer.txt"
# The page with these settings, its program and pictures linked from the built site.
python3 "$src/web/assemble_site.py" --page "$src/web" --resources "$build/resources" \
    --site "$work/site" --version test --settings "$work/settings.toml" --program "$site" --link

serve() {
    : > "$work/serve.log"
    "$build/dustvale-publish" serve --root "$work/served" --answer "$work/served/answer.txt" \
        --port "$port" --settings "$work/settings.toml" "$@" > "$work/reports.log" 2> "$work/serve.log" &
    server=$!
    for _ in $(seq 50); do grep -q listening "$work/serve.log" 2>/dev/null && break; sleep 0.1; done
}
stop() {
    kill "$server"; wait "$server" 2>/dev/null || true; server=""
}
serve

status=0
node "$here/news_check.mjs" "$work/site" up || status=1
grep -q '"CUSTOM_PRI":"Hi"' "$work/reports.log" && echo "ok: the server has the start-up report" ||
    { echo "FAIL: no start-up report reached the server"; status=1; }
stop
# A package that would not end is cut off at the cap while it arrives.
serve --fault huge --fault-on packages
node "$here/news_check.mjs" "$work/site" huge || status=1
stop
node "$here/news_check.mjs" "$work/site" down || status=1
exit $status
