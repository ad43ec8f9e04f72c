#!/usr/bin/env bash
# Builds the project and runs every test. With ORVANE_SANITIZERS set (e.g. "address,undefined"),
# builds and runs them in a separate instrumented build instead.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh"

if [ -n "${ORVANE_SANITIZERS:-}" ]; then
    dossier="$racine/build-${ORVANE_SANITIZERS//,/-}"
    bash "$racine/scripts/construire.sh" "$dossier" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVANE_SANITIZERS="$ORVANE_SANITIZERS" -DORVANE_BENCH=OFF
else
    dossier="$racine/build"
    bash "$racine/scripts/construire.sh" "$dossier"
fi

cd "$dossier"
ctest --output-on-failure -j"$(nproc)" --timeout 900
