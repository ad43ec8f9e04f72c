#!/usr/bin/env bash
# Builds the Debian package, build/orvane_VERSION_amd64.deb, and has lintian check it (any error
# or warning fails). Install it with: apt-get install ./build/orvane_VERSION_amd64.deb
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh" paquet
bash "$racine/scripts/construire.sh" "$racine/build" --livrables
cd "$racine/build"
cpack -G DEB >/dev/null
paquet="$(ls "$racine"/build/orvane_*_amd64.deb)"
echo "Built $paquet"
lintian --fail-on error,warning "$paquet"
