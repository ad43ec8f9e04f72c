#!/usr/bin/env bash
# Configures and builds one build directory: construire.sh DIR [cmake options...] [--target T]...
set -euo pipefail
dossier="$1"; shift
options=(); cibles=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then cibles+=("$2"); shift 2; else options+=("$1"); shift; fi
done
[ ${#cibles[@]} -gt 0 ] || cibles=(all)
# Ninja keeps every core busy across targets (make waits for a library before compiling what
# links it); a folder configured earlier keeps its generator.
[ -f "$dossier/CMakeCache.txt" ] || options=(-G Ninja "${options[@]}")
cmake -S "$(dirname "$0")/.." -B "$dossier" "${options[@]}" >/dev/null
cmake --build "$dossier" -j"$(nproc)" --target "${cibles[@]}"
