#!/usr/bin/env bash
# The player's choices in the window on a virtual display: C, F2 and F11 in one run
# are written to $XDG_CONFIG_HOME/dustvale/settings.toml and are in force in the next
# run; the shipped settings file is left as it was.
#   player_choices.sh BINARY SHIPPED_SETTINGS
# Exit status 77 (skipped) when there is no xvfb-run.
set -uo pipefail
binary=$1 shipped=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config"
before=$(sha256sum <"$shipped")
fail() { echo "$*" >&2; exit 1; }

# One window run of a script; retried when the virtual display did not start.
window() {
  local script=$1 log=$2 status=1
  printf '%b' "$script" >script.txt
  for attempt in 1 2 3; do
    xvfb-run -a -s "-screen 0 1280x800x24" "$binary" --seed 1 --data-dir data \
      --script script.txt >/dev/null 2>"$log" </dev/null
    status=$?
    if [ $status -ne 0 ] && grep -q "Xvfb failed to start" "$log"; then
      sleep "$attempt"
      continue
    fi
    break
  done
  [ $status -eq 0 ] || { tail -5 "$log" >&2; fail "the window run ended with status $status"; }
}

window 'wait 300\nkey C\nkey F2\nkey F11\nwait 300\n' first.log
kept="$XDG_CONFIG_HOME/dustvale/settings.toml"
[ -s "$kept" ] || fail "no player's settings at $kept"
for want in 'captions = "hover"' 'speech = true' 'fullscreen = true'; do
  grep -qF "$want" "$kept" || { cat "$kept" >&2; fail "the player's settings lack: $want"; }
done
! grep -q salt "$kept" || fail "the player's settings hold the salts"

window 'wait 300\nkey C\nwait 300\n' second.log
for want in "WINDOW: full screen on" "CAPTIONS: off"; do
  grep -qF "$want" second.log || { grep -E "WINDOW|CAPTIONS|speech" second.log >&2; fail "second run: no \"$want\""; }
done
! grep -qF "speech: on" second.log || fail "second run: speech needed F2 again"

[ "$(sha256sum <"$shipped")" = "$before" ] || fail "the shipped settings file changed"
echo "player's choices kept across window runs"
