#!/usr/bin/env bash
# What CI fuzzes, the same on every run: builds the network code's fuzz target with clang in
# build-fuzz/, replays every seed and every reproducer of fuzz/graines/ once, then explores from
# them with a fixed seed for a fixed number of runs, so that a failure comes from the code and
# comes again on the next run. Fails on any crash, sanitizer report, leak, timeout or memory
# excess; an input at fault is left in build-fuzz/trouvailles/. Open-ended exploration is
# scripts/explorer-fuzz.sh.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
source "$racine/scripts/fuzz-commun.sh"

echo "Replaying the $(ls "$racine"/fuzz/graines | wc -l) seeds and reproducers"
"$cible" "${options[@]}" "$racine"/fuzz/graines/*

# New inputs go into the build's copy of the corpus, never into the repository.
rm -rf "$dossier/corpus" && mkdir -p "$dossier/corpus"
cp "$racine"/fuzz/graines/* "$dossier/corpus/"
"$cible" "${options[@]}" -seed=1 -runs="${ORVANE_FUZZ_ESSAIS:-200000}" "$dossier/corpus"
