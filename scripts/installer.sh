#!/usr/bin/env bash
# Builds the plug-ins and installs them:
#   bash scripts/installer.sh           for you alone: ~/.vst3/Orvane.vst3 and ~/.lv2/Orvane.lv2
#   bash scripts/installer.sh PREFIX    for every user (as root): PREFIX/lib/vst3/Orvane.vst3,
#                                       PREFIX/lib/lv2/Orvane.lv2, orvane-hote and orvane-chef in
#                                       PREFIX/bin and their man pages (PREFIX is /usr or /usr/local)
# Both replace an earlier install of the same kind. The Debian package (scripts/paquet.sh) is the
# better way for every user: the package manager can remove it.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" = 0 ]; then bash "$racine/scripts/installer-dependances.sh" construction; fi
bash "$racine/scripts/construire.sh" "$racine/build" --livrables

if [ $# -ge 1 ]; then
    cmake --install "$racine/build" --strip --prefix "$1"
    exit 0
fi

# One user's folders are no prefix: the bundles are installed under a scratch one, then moved.
etape="$(mktemp -d)"
trap 'rm -rf "$etape"' EXIT
cmake --install "$racine/build" --strip --component greffons --prefix "$etape" >/dev/null
for format in vst3 lv2; do
    mkdir -p "$HOME/.$format"
    rm -rf "$HOME/.$format/Orvane.$format"
    mv "$etape/lib/$format/Orvane.$format" "$HOME/.$format/"
    echo "Installed $HOME/.$format/Orvane.$format"
done
