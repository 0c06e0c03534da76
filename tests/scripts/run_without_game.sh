#!/usr/bin/env bash
# scripts/run as a newcomer without the DOS game meets it: given no game folder, and with
# none to find, it writes the synthetic installation and starts the game's test variant on
# it, saying so on standard error; given a folder that holds no game, the game refuses it
# with the text that names the files. Runs on the build folder of the tests (ORV_RUN_BUILD),
# so nothing is configured or built anew. Needs an X display (the smoke run's window).
set -euo pipefail
repo="$1"
build="$2"

for folder in "$build" "$(dirname "$build")" "$(dirname "$(dirname "$build")")"; do
  if [ -f "$folder/game/VESSAMND.EXE" ] || [ -f "$folder/game/VESSAMND.DAT" ]; then
    echo "SKIPPED: a DOS game in $folder would be played instead"
    exit 0
  fi
done

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no X display"
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }

status=0
ORV_RUN_BUILD="$build" "$repo/scripts/run" --smoke-frames 5 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "the run without a game ended with status $status"
grep -qx "run: no DOS game given or found, so this is the synthetic installation made for the tests ($build/synthetic); to play your own copy: scripts/run --game /path/to/the/dos/game" "$work/err" \
  || fail "no line saying the synthetic installation is played"
[ -f "$build/synthetic/game/VESSAMND.EXE" ] || fail "no synthetic installation in $build/synthetic/game"
grep -qx "PASS: native window presented 5 frames using verified cabin artwork." "$work/out" \
  || fail "the test variant did not play the synthetic installation"

mkdir "$work/empty"
status=0
ORV_RUN_BUILD="$build" "$repo/scripts/run" --game "$work/empty" --smoke-frames 5 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a folder without the game ended with status $status"
grep -q "game files were not found in $work/empty" "$work/err" || fail "no refusal naming the game files"
echo "PASSED"
