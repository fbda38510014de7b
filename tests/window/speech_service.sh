#!/usr/bin/env bash
# Plays a script in the window on a virtual display with speech on and a speech
# service that misbehaves (see fake_speech_service.cpp): the game must play on, print
# what the headless runner prints, and drop the service with exactly one log line.
#   speech_service.sh BINARY FAKE_SERVICE MODE SCRIPT EXPECTED_LINE
# Exit status 77 (skipped) when there is no xvfb-run.
set -uo pipefail
binary=$1 fake=$2 mode=$3 script=$4 expected=$5
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 77; }

work=$(mktemp -d)
service=
trap '[ -n "$service" ] && kill "$service" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
# The player's choices of these runs stay here, not in the user's own settings.
export XDG_CONFIG_HOME="$work/config"

"$fake" "$mode" "$work/speechd.sock" 1 &
service=$!
for _ in $(seq 50); do [ -S "$work/speechd.sock" ] && break; sleep 0.1; done

status=1
for attempt in 1 2 3; do
  rm -rf window-data
  # A frozen window would never end: the time limit turns that into a failure.
  SPEECHD_ADDRESS="unix_socket:$work/speechd.sock" timeout 120 \
    xvfb-run -a -s "-screen 0 1280x800x24" "$binary" --seed 1 --data-dir window-data \
    --script "$script" >window.out 2>window.err </dev/null
  status=$?
  if [ $status -ne 0 ] && grep -q "Xvfb failed to start" window.err; then
    sleep "$attempt"
    continue
  fi
  break
done
if [ $status -ne 0 ]; then
  echo "the window run failed with status $status (124: it froze):" >&2
  tail -5 window.err >&2
  exit 1
fi
"$binary" --headless --seed 1 --script "$script" >headless.out 2>/dev/null </dev/null
if ! diff -u headless.out window.out >&2; then
  echo "the window printed other lines than the headless runner (- headless, + window)" >&2
  exit 1
fi
drops=$(grep -c "^speech: .*dropped" window.err)
if [ "$drops" -ne 1 ] || ! grep -qxF "$expected" window.err; then
  echo "expected the one line \"$expected\", the log has:" >&2
  grep "speech" window.err >&2
  exit 1
fi
echo "the window played on and logged: $expected"
