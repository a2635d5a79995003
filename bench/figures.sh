#!/usr/bin/env bash
# Every figure of the project in one run, each beside its reference measured in the same run:
# start-up time and memory beside a one-view engine program, page capture beside the engine's
# own outerHTML, page reading per 1,000 characters (ordinary and hostile pages), the GUI
# thread's longest stall while the world's hostile pages are read, the character page copy, configuration load and save beside the plain file,
# the backpack reader, the archive (a battle written, a search by name at 1,000 and 10,000
# battles, a friends check written), and a mini-map click beside a click that does nothing.
#   bench/figures.sh [ROUNDS]   (start-up rounds, default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
build="$root/build"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
quiet() { grep -v -e '^  \*' -e '^QINFO' -e 'propagateSizeHints' -e '^$' -e 'Sandboxing' \
    -e 'GL Type' -e 'does not support raise' -e 'Surface' -e 'QSG' -e 'Using ' -e 'Init Parameters' -e 'qt.webengine' || true; }
cd "$(mktemp -d)"
echo "== start-up =="
python3 "$root/bench/startup.py" "$build" "${1:-3}" 2>&1 | quiet
echo "== page capture =="
"$build/bench/bench_capture" 2>&1 | quiet
echo "== page reading per 1,000 characters =="
"$build/bench/bench_pagereading" 2>&1 | quiet
echo "== GUI stall on hostile pages =="
"$build/bench/bench_hostile" 2>&1 | quiet
echo "== character page copy =="
"$build/bench/bench_charpage" 2>&1 | quiet
echo "== configuration =="
"$build/bench/bench_config" 2>&1 | quiet
echo "== backpack reader =="
"$build/bench/bench_backpack" 2>&1 | quiet
echo "== battle archive and friends' history =="
"$build/bench/bench_archive" 2>&1 | quiet
echo "== mini-map click =="
"$build/bench/bench_click" 2>&1 | quiet
