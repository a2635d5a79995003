#!/bin/bash
# A picture of W2 showing a Cyrillic character page address, taken under a virtual X server.
# Usage: scripts/w2shot.sh [build dir] [picture]
set -euo pipefail
build=${1:-build}
out=${2:-w2-cyrillic.png}
test=$(realpath "$build/tests/tst_e2e_w2follow")
out=$(realpath -m "$out")
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    log=$(mktemp)
    QT_QPA_PLATFORM=xcb ORVIX_W2_SHOT_HOLD_MS=6000 "$1" "addressFieldShowsCyrillic:with scheme" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q "W2 held for a picture" "$log" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    sleep 1
    import -window root "$2"
    wait $pid
    grep -E "^(PASS|FAIL)" "$log"
    rm -f "$log"
' _ "$test" "$out"
echo "$out"
