#!/usr/bin/env bash
# Runs a script headless and in the window on a virtual display, both with seed 1 and
# a fresh documents folder, and fails unless both end well and print the same lines.
# With --window-only the headless run is skipped (the script need not print).
# Exit status 77 (skipped) when there is no xvfb-run.
set -uo pipefail
window_only=0
if [ "${1:-}" = "--window-only" ]; then window_only=1; shift; fi
binary=$1
script=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The player's choices of these runs stay here, not in the user's own settings.
export XDG_CONFIG_HOME="$work/config"

window() {
  # Two runs starting at once may race for a display number; try again then.
  for attempt in 1 2 3; do
    rm -rf window-data
    xvfb-run -a -s "-screen 0 1280x800x24" "$binary" --seed 1 --data-dir window-data \
      --script "$script" >window.out 2>window.err </dev/null
    local status=$?
    if [ $status -ne 0 ] && grep -q "Xvfb failed to start" window.err; then
      sleep "$attempt"
      continue
    fi
    return $status
  done
  return 1
}

window
status=$?
if [ $status -ne 0 ]; then
  echo "the window run failed with status $status:" >&2
  tail -5 window.err >&2
  exit 1
fi
[ $window_only -eq 1 ] && exit 0

if ! "$binary" --headless --seed 1 --script "$script" >headless.out 2>headless.err </dev/null; then
  echo "the headless run failed:" >&2
  tail -5 headless.err >&2
  exit 1
fi
if [ ! -s headless.out ]; then
  echo "the script printed nothing" >&2
  exit 1
fi
if ! diff -u headless.out window.out >&2; then
  echo "the window printed other lines than the headless runner (- headless, + window)" >&2
  exit 1
fi
echo "both runners printed the same $(wc -l <headless.out) lines"
