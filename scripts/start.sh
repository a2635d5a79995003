#!/usr/bin/env bash
# Builds everything, starts the local game world on a free loopback port and the program pointed
# at it; closing the program stops the world. The program's files (config.ex, BugsReport.txt)
# live in the folder it starts in: ORVIX_HOME, or ~/.local/share/orvix-dazu. The installed
# launcher makes that folder and a first config.ex; so does this script, through the same one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

# The world lives as long as its standard input stays open: this script's pipe to it.
coproc WORLD { exec "$root/build/world/tarvo-world" --port 0 --exit-on-stdin-eof; }
world_pid=$WORLD_PID
trap 'kill "$world_pid" 2>/dev/null || true' EXIT
read -r -t 10 line <&"${WORLD[0]}" || { echo "tarvo-world did not start" >&2; exit 1; }
port=${line##*:}
echo "$line"

# The engine's informational start-up block (GL and surface details) is noise here; its warnings
# and errors still show.
export QT_LOGGING_RULES="qt.webenginecontext.info=false${QT_LOGGING_RULES:+;$QT_LOGGING_RULES}"
ORVIX_BIN="$root/build/src/orvix-dazu" "$root/packaging/orvix-dazu-launch" \
    --proxy "127.0.0.1:$port" "$@"
