#!/usr/bin/env bash
# The dashboard in headless Chromium against a real server on loopback.
#   run.sh PUBLISH_BINARY WORK_DIR
# Installs puppeteer-core (npm) into WORK_DIR on first use. Exits 77 (skipped) when
# Chromium, node or the npm package cannot be had.
set -euo pipefail
publish=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

chromium=${CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ] || ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "dashboard test: skipped (needs chromium, node and npm)" >&2
  exit 77
fi
mkdir -p "$work"
if [ ! -d "$work/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$work/package.json"
  if ! (cd "$work" && timeout 240 npm install --no-audit --no-fund --loglevel=error >&2); then
    echo "dashboard test: skipped (puppeteer-core could not be installed)" >&2
    exit 77
  fi
fi

run=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap cleanup EXIT

cat >"$run/server.toml" <<TOML
listen.port = 0
storage.data_dir = "data"
limits.requests_per_minute = 0
dashboard.password_iterations = 20000
[[game]]
id = "qx.dv1"
[[game.build]]
version = "6"
config_key = { salt_leading = "abcdefghijkl", salt_trailing = "0123456789ABCDEF", positions = [1, 2, 3, 30, 31, 32] }
data_key = { salt_leading = "abcdefg", salt_trailing = "hijklmnopqr", positions = [32, 1, 16, 2, 31, 3] }
TOML
password="dashboard test password"
echo "$password" | "$publish" passwd --settings "$run/server.toml" >/dev/null
"$publish" experiment start ads --settings "$run/server.toml" \
  --arm A="NEWSLIST_SEC_DELTA=60" --arm B="NEWSLIST_SEC_DELTA=600" >/dev/null
"$publish" server --settings "$run/server.toml" 2>"$run/server.log" &
server_pid=$!
for _ in $(seq 1 200); do
  grep -q "listening on" "$run/server.log" && break
  sleep 0.05
done
base=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$run/server.log" | head -1)
[ -n "$base" ] || { cat "$run/server.log" >&2; exit 1; }

shots="$work/shots"
mkdir -p "$shots"
cp "$here/dashboard.test.mjs" "$work/"
CHROMIUM=$chromium node "$work/dashboard.test.mjs" "$base" "$password" "$shots" || { cat "$run/server.log" >&2; exit 1; }
