#!/usr/bin/env bash
# Configures and builds one build directory: construire.sh DIR [cmake options...] [--target T]...
# [--livrables]. --livrables builds what is installed and shipped (the target livrables), and a
# directory it configures first leaves the tests and benchmarks out: their packages are not among
# those a build installs (scripts/paquets-debian.sh). A directory configured with them keeps them.
set -euo pipefail
dossier="$1"; shift
options=(); cibles=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target) cibles+=("$2"); shift 2 ;;
        --livrables)
            cibles+=(livrables)
            [ -f "$dossier/CMakeCache.txt" ] || options+=(-DORVANE_TESTS=OFF -DORVANE_BENCH=OFF)
            shift ;;
        *) options+=("$1"); shift ;;
    esac
done
[ ${#cibles[@]} -gt 0 ] || cibles=(all)
# Ninja keeps every core busy across targets (make waits for a library before compiling what
# links it); a folder configured earlier keeps its generator.
[ -f "$dossier/CMakeCache.txt" ] || options=(-G Ninja "${options[@]}")
cmake -S "$(dirname "$0")/.." -B "$dossier" "${options[@]}" >/dev/null
cmake --build "$dossier" -j"$(nproc)" --target "${cibles[@]}"
