#!/usr/bin/env bash
# Runs CONTRIBUTING.md's recipes for a text and a language, as written there, on a
# copy of the tree, one after the other: each block builds the copy and runs the
# tests the recipe touches (the message tables, translations, glyphs, detection and
# text layout), which must pass. The blocks are taken from the file itself, so a
# recipe that goes stale fails here.
#   recipes.sh SOURCE_DIR [WORK_DIR]
set -euo pipefail
src=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
copy="$work/tree"
rm -rf "$copy"
mkdir -p "$copy"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | tar -c --null -T -) | tar -x -C "$copy"

# The first sh block under a heading of CONTRIBUTING.md.
block() {
  awk -v heading="## $1" '
    $0 == heading { inside = 1; next }
    inside && /^## / { exit }
    inside && /^```sh$/ { code = 1; next }
    inside && code && /^```$/ { exit }
    code { print }
  ' "$copy/CONTRIBUTING.md"
}

cd "$copy"
cmake -S . -B build -G Ninja -DDUSTVALE_BENCH=OFF ${CMAKE_FLAGS:-} >"$work/configure.log" 2>&1 ||
  { tail -20 "$work/configure.log" >&2; exit 1; }
for recipe in "A text" "A language"; do
  code=$(block "$recipe")
  [ -n "$code" ] || { echo "recipes: CONTRIBUTING.md has no sh block under \"## $recipe\"" >&2; exit 1; }
  echo "recipes: $recipe"
  if ! bash -euo pipefail -c "$code" >"$work/recipe.log" 2>&1; then
    tail -30 "$work/recipe.log" >&2
    echo "recipes: \"$recipe\" as CONTRIBUTING.md writes it fails" >&2
    exit 1
  fi
  grep -E "tests passed|tests failed" "$work/recipe.log"
done
echo "recipes: both recipes work as written"
