#!/usr/bin/env bash
# Builds the plug-ins and the programs and installs them:
#   bash scripts/installer.sh           for you alone: ~/.vst3/Orvane.vst3 and ~/.lv2/Orvane.lv2,
#                                       orvane-hote and orvane-chef in ~/.local/bin and their man
#                                       pages in ~/.local/share/man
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

# One user's folders are no prefix: the bundles and programs are installed under a scratch one in
# the home folder, then moved, each under its final name in one rename.
etape="$(mktemp -d "$HOME/.orvane-installation.XXXXXX")"
trap 'rm -rf "$etape"' EXIT
cmake --install "$racine/build" --strip --component greffons --prefix "$etape" >/dev/null
cmake --install "$racine/build" --strip --component programmes --prefix "$etape" >/dev/null
local_="$HOME/.local"
mkdir -p "$local_/bin" "$local_/share/man/man1"
for format in vst3 lv2; do
    mkdir -p "$HOME/.$format"
    rm -rf "$HOME/.$format/Orvane.$format"
    mv "$etape/lib/$format/Orvane.$format" "$HOME/.$format/"
    echo "Installed $HOME/.$format/Orvane.$format"
done
for programme in orvane-hote orvane-chef; do
    mv -f "$etape/bin/$programme" "$local_/bin/$programme"
    mv -f "$etape/share/man/man1/$programme.1.gz" "$local_/share/man/man1/$programme.1.gz"
    echo "Installed $local_/bin/$programme and its man page"
done
# Debian's ~/.profile puts ~/.local/bin on the PATH of the next login when the folder exists, and
# man finds the pages of each PATH folder's ../share/man.
case ":$PATH:" in
    *":$local_/bin:"*) ;;
    *) echo "$local_/bin is not on your PATH yet: it will be from your next login" ;;
esac
