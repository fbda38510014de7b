#!/usr/bin/env bash
# F11 twice on a virtual display without a window manager, with each renderer: full
# screen draws for the whole display, and leaving it draws for the window's own size
# again (nobody answers the request for full screen there).
# Exit status 77 (skipped) when there is no xvfb-run.
set -uo pipefail
binary=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The player's choices of these runs stay here, not in the user's own settings.
export XDG_CONFIG_HOME="$work/config"
printf 'wait 300\nkey F11\nwait 300\nkey F11\nwait 300\n' >script.txt

failed=0
for renderer in software opengl; do
  ok=0
  for attempt in 1 2 3; do
    rm -rf data
    SDL_RENDER_DRIVER=$renderer xvfb-run -a -s "-screen 0 1280x800x24" "$binary" --seed 1 \
      --data-dir data --script script.txt >out.txt 2>err.txt </dev/null
    status=$?
    if [ $status -ne 0 ] && grep -q "Xvfb failed to start" err.txt; then
      sleep "$attempt"
      continue
    fi
    [ $status -eq 0 ] && ok=1
    break
  done
  if [ $ok -ne 1 ]; then
    echo "$renderer: the window run failed:" >&2
    tail -5 err.txt >&2
    failed=1
    continue
  fi
  for want in "WINDOW: full screen on, drawing 1280 x 800" "WINDOW: full screen off, drawing 1024 x 640"; do
    if ! grep -qF "$want" err.txt; then
      echo "$renderer: no \"$want\" in the log:" >&2
      grep "WINDOW:" err.txt >&2
      failed=1
    fi
  done
done
exit $failed
