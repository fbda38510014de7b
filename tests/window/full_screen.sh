#!/usr/bin/env bash
# F11 round trips on a virtual display, with each renderer, without a window manager
# and under openbox: full screen draws for the whole display, leaving it draws for the
# window's own size again (without a window manager nobody answers the request for
# full screen), and every round trip gives the window back exactly its place and size
# (a window manager's frame must not push it further down and right each time).
# Exit status 77 (skipped) when there is no xvfb-run.
set -uo pipefail
binary=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The player's choices of these runs stay here, not in the user's own settings.
export XDG_CONFIG_HOME="$work/config"
printf 'wait 300\n' >script.txt
for _ in 1 2 3; do printf 'key F11\nwait 300\nkey F11\nwait 300\n' >>script.txt; done
cat >run.sh <<'RUN'
#!/bin/sh
# $1: "openbox" to run under it; the rest: the game's command.
if [ "$1" = openbox ]; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
shift
"$@"
status=$?
[ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
exit $status
RUN
chmod +x run.sh

managers=(none)
if command -v openbox >/dev/null; then managers+=(openbox); else echo "openbox is not installed: only without a window manager" >&2; fi

failed=0
for manager in "${managers[@]}"; do
  for renderer in software opengl; do
    what="$renderer, window manager: $manager"
    ok=0
    for attempt in 1 2 3; do
      rm -rf data
      SDL_RENDER_DRIVER=$renderer xvfb-run -a -s "-screen 0 1280x800x24" ./run.sh "$manager" "$binary" \
        --seed 1 --data-dir data --script script.txt >out.txt 2>err.txt </dev/null
      status=$?
      if [ $status -ne 0 ] && grep -q "Xvfb failed to start" err.txt; then
        sleep "$attempt"
        continue
      fi
      [ $status -eq 0 ] && ok=1
      break
    done
    if [ $ok -ne 1 ]; then
      echo "$what: the window run failed:" >&2
      tail -5 err.txt >&2
      failed=1
      continue
    fi
    for want in "WINDOW: full screen on, drawing 1280 x 800" "WINDOW: full screen off, drawing 1024 x 640"; do
      if ! grep -qF "$want" err.txt; then
        echo "$what: no \"$want\" in the log:" >&2
        grep "WINDOW:" err.txt >&2
        failed=1
      fi
    done
    # The place and size the window had before each of the three times it went full screen.
    places=$(grep -c "^WINDOW: windowed at" err.txt)
    distinct=$(grep "^WINDOW: windowed at" err.txt | sort -u | wc -l)
    if [ "$places" -ne 3 ] || [ "$distinct" -ne 1 ] || ! grep -q "^WINDOW: windowed at .* in 1024 x 640$" err.txt; then
      echo "$what: the window did not come back to its place and size:" >&2
      grep "WINDOW:" err.txt >&2
      failed=1
    fi
  done
done
exit $failed
