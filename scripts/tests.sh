#!/usr/bin/env bash
# Builds the project and runs every test. With ORVANE_SANITIZERS set (e.g. "address,undefined"),
# builds and runs them in a separate instrumented build instead; ORVANE_CIBLE=orvane_tests limits
# that to the tests of our own code (those that do not host the built module).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh" tests

if [ -n "${ORVANE_SANITIZERS:-}" ]; then
    dossier="$racine/build-${ORVANE_SANITIZERS//,/-}"
    cible="${ORVANE_CIBLE:-all}"
    bash "$racine/scripts/construire.sh" "$dossier" -DCMAKE_BUILD_TYPE=Debug \
        -DORVANE_SANITIZERS="$ORVANE_SANITIZERS" -DORVANE_BENCH=OFF --target "$cible"
else
    dossier="$racine/build"
    # A folder that installer.sh, demo.sh or paquet.sh configured first has them left out.
    bash "$racine/scripts/construire.sh" "$dossier" -DORVANE_TESTS=ON -DORVANE_BENCH=ON
fi

cd "$dossier"
# One test more than there are cores: many of them wait (for a period of the network, a child
# process, the message loop), and the next one uses that time.
paralleles=$(( $(nproc) + 1 ))
if [ "${ORVANE_CIBLE:-all}" = orvane_tests ]; then
    choix=(-L unitaires)
    # ThreadSanitizer finds races between threads only: the tests that run on one thread alone
    # (those of the tests' longs/ folders, labelled unitaires_seul_fil) are left to the other trees.
    [[ "${ORVANE_SANITIZERS:-}" == *thread* ]] && choix+=(-LE seul_fil)
    ctest --output-on-failure -j"$paralleles" --timeout 900 "${choix[@]}"
else
    ctest --output-on-failure -j"$paralleles" --timeout 900
fi
