#!/usr/bin/env bash
# Open-ended fuzzing of the network code: explores for ORVANE_FUZZ_SECONDES seconds (600 by
# default) from the corpus it has built up in build-fuzz/corpus/ (the seeds of fuzz/graines/ at
# first), with a new random seed each run. An input at fault is left in build-fuzz/trouvailles/;
# `build-fuzz/reseau_fuzz FILE` replays it, and a copy in fuzz/graines/ (with a line in
# fuzz/graines.sh saying what it found) makes every CI run replay it from then on.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
source "$racine/scripts/fuzz-commun.sh"

mkdir -p "$dossier/corpus"
cp -n "$racine"/fuzz/graines/* "$dossier/corpus/"
"$cible" "${options[@]}" -max_total_time="${ORVANE_FUZZ_SECONDES:-600}" "$dossier/corpus"
