#!/usr/bin/env bash
# The layering, forbidden-call and link-symbol checks: quiet on the tree as it is
# (and on BUILD_DIR's libraries when given), and on a copy with one planted
# violation each, a failure that names the file and the line (or the object).
#   layering_checks.sh SOURCE_DIR [BUILD_DIR]
set -euo pipefail
src=$1
build=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=(engine model rooms services game app tools tests bench fuzz)

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  for f in "${folders[@]}"; do cp -r "$src/$f" "$work/tree/$f"; done
}

# plant FILE TEXT: appends TEXT to FILE of the copy and prints its line number.
plant() {
  echo "$2" >>"$work/tree/$1"
  wc -l <"$work/tree/$1" | tr -d ' '
}

failures=0
# expect_failure CHECK FILE:LINE WORDS [TARGET]: the check, run on TARGET (the
# copy by default), exits 1 and names the place.
expect_failure() {
  local check=$1 where=$2 words=$3 target=${4:-$work/tree} out status=0
  out=$("$src/scripts/$check" "$target" 2>&1) || status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "$where: " <<<"$out" || ! grep -F "$where: " <<<"$out" | grep -q "$words"; then
    echo "FAIL: $check should report $where ($words), exit $status:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $check reports $(grep -F "$where: " <<<"$out" | head -1)"
  fi
}

for check in check-layering check-forbidden-calls; do
  if ! out=$("$src/scripts/$check" "$src" 2>&1); then
    echo "FAIL: $check on the tree itself:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
done

fresh_copy
line=$(plant rooms/hall.cpp '#include "game/shell.h"')
expect_failure check-layering "rooms/hall.cpp:$line" "points up"

fresh_copy
line=$(plant services/ads/waterfall.cpp '#include "services/news/news.h"')
expect_failure check-layering "services/ads/waterfall.cpp:$line" "goes across"

# A new service is a layer of its own with no entry in the table: it may not reach
# across to another service.
fresh_copy
mkdir -p "$work/tree/services/polls"
printf '#include "services/news/news.h"\n' >"$work/tree/services/polls/polls.cpp"
expect_failure check-layering "services/polls/polls.cpp:1" "goes across"

fresh_copy
line=$(plant model/state.cpp '#include <SDL.h>')
expect_failure check-layering "model/state.cpp:$line" "platform library"

fresh_copy
mkdir -p "$work/tree/game/extra"
printf '#include "app/gallery.h"\n' >"$work/tree/game/extra/stray.cpp"
expect_failure check-layering "game/extra/stray.cpp:1" "points up"

fresh_copy
line=$(plant game/touch.cpp 'const char* home() { return std::getenv("HOME"); }')
expect_failure check-forbidden-calls "game/touch.cpp:$line" "environment"

fresh_copy
line=$(plant services/backbone/packages.cpp 'bool gone(const fs::path& p) { return fs::remove(p); }')
expect_failure check-forbidden-calls "services/backbone/packages.cpp:$line" "file access"

fresh_copy
line=$(plant rooms/puzzles.cpp 'int roll() { return std::rand() % 6; }')
expect_failure check-forbidden-calls "rooms/puzzles.cpp:$line" "randomness"

fresh_copy
line=$(plant game/hints.cpp 'long stamp() { return std::chrono::system_clock::now().time_since_epoch().count(); }')
expect_failure check-forbidden-calls "game/hints.cpp:$line" "clock"

# A project header written with angle brackets is still one.
fresh_copy
line=$(plant rooms/hall.cpp '#include <game/shell.h>')
expect_failure check-layering "rooms/hall.cpp:$line" "points up"

# A platform header written with quotes is still one.
fresh_copy
line=$(plant game/shell.cpp '#include "SDL2/SDL.h"')
expect_failure check-layering "game/shell.cpp:$line" "platform library"

# A build tree of any name beside the sources is not read, but the sources still are.
fresh_copy
mkdir -p "$work/tree/out/game"
touch "$work/tree/out/CMakeCache.txt"
printf '#include "app/gallery.h"\n' >"$work/tree/out/game/stray.cpp"
line=$(plant model/state.cpp '#include "rooms/rooms.h"')
expect_failure check-layering "model/state.cpp:$line" "points up"
if grep -q "^out/" <<<"$("$src/scripts/check-layering" "$work/tree" 2>&1)"; then
  echo "FAIL: check-layering read a build tree" >&2
  failures=$((failures + 1))
fi

# Each way past the platform that the checks once missed.
while IFS='|' read -r file text words; do
  fresh_copy
  line=$(plant "$file" "$text")
  expect_failure check-forbidden-calls "$file:$line" "$words"
done <<'PLANTS'
game/save_file.cpp|bool moved() { return std::rename("a", "b") == 0; }|file access
services/backbone/packages.cpp|int handle() { return ::open("a", 0); }|file access
rooms/puzzles.cpp|void wipe() { std::filesystem::remove("a"); }|file access
game/sharing.cpp|int run() { return std::system("xdg-open x"); }|running a command
model/state.cpp|void now(timespec* t) { timespec_get(t, TIME_UTC); }|clock
services/news/news.cpp|void say() { fputs("x", stderr); }|console
PLANTS

# A call that is only mentioned in a comment or a text is no call.
fresh_copy
plant game/touch.cpp '// std::getenv("HOME") would be wrong here' >/dev/null
plant game/touch.cpp 'const char* kNote = "std::cout is not for the game";' >/dev/null
if ! out=$("$src/scripts/check-forbidden-calls" "$work/tree" 2>&1); then
  echo "FAIL: a comment or a text counted as a call:" >&2
  echo "$out" >&2
  failures=$((failures + 1))
fi

# What the linker sees: the layer libraries of the build tree link no third-party
# symbol, and a rooms library that calls libcurl is caught, object and symbol named.
if [ -n "$build" ]; then
  if ! out=$("$src/scripts/check-link-symbols" "$build" 2>&1); then
    echo "FAIL: check-link-symbols on the build tree:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
fi
mkdir -p "$work/libs"
printf 'extern "C" void* curl_easy_init();\nvoid* hallStep() { return curl_easy_init(); }\n' \
  >"$work/libs/hall.cpp"
if "${CXX:-c++}" -c "$work/libs/hall.cpp" -o "$work/libs/hall.cpp.o" &&
   ar rcs "$work/libs/libdv_rooms.a" "$work/libs/hall.cpp.o"; then
  expect_failure check-link-symbols "$work/libs/libdv_rooms.a(hall.cpp.o)" "curl_easy_init" \
    "$work/libs/libdv_rooms.a"
else
  echo "FAIL: no compiler for the planted library" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
