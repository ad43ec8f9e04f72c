#!/usr/bin/env bash
# Builds the network code's fuzz target with clang in build-fuzz/ (what fuzz.sh and
# explorer-fuzz.sh run).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh" fuzz

dossier="$racine/build-fuzz"
options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
[ -f "$dossier/CMakeCache.txt" ] || options=(-G Ninja "${options[@]}")
cmake -S "$racine/fuzz" -B "$dossier" "${options[@]}" >/dev/null
cmake --build "$dossier" -j"$(nproc)"
