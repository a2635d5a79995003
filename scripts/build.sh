#!/usr/bin/env bash
# Configures and builds everything in build/ with all cores. Warnings are errors. An existing
# build folder is not configured again: the build itself reruns CMake when a CMake file changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cache="$root/build/CMakeCache.txt"
if ! grep -qx 'ORVIX_WERROR:BOOL=ON' "$cache" 2>/dev/null; then
    generator=()
    [ -f "$cache" ] || generator=(-G Ninja)
    cmake -S "$root" -B "$root/build" "${generator[@]}" -DORVIX_WERROR=ON
fi
cmake --build "$root/build" --parallel "$(nproc)"
