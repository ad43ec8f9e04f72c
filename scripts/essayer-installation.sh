#!/usr/bin/env bash
# Installs the plug-ins and programs for one user, as scripts/installer.sh does, into a new home
# folder laid out as Debian makes one (/etc/skel), and checks what that user's login shell finds:
# orvane-hote and orvane-chef on its PATH, their man pages through man, and the host loading the
# user's own bundles of both formats.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
maison="$(mktemp -d)"
trap 'rm -rf "$maison"' EXIT
cp /etc/skel/.profile "$maison/"

HOME="$maison" bash "$racine/scripts/installer.sh" >/dev/null
echec() { echo "essayer-installation.sh: $*" >&2; exit 1; }
for format in vst3 lv2; do
    [ -d "$maison/.$format/Orvane.$format" ] || echec "no $maison/.$format/Orvane.$format"
done

# What a login shell of that user runs, with nothing of this shell's environment.
connexion() { env -i HOME="$maison" PATH=/usr/bin:/bin bash -lc "$1"; }
for programme in orvane-hote orvane-chef; do
    [ "$(connexion "command -v $programme")" = "$maison/.local/bin/$programme" ] \
        || echec "the login shell does not find $programme in ~/.local/bin"
    [ "$(connexion "man -w $programme")" = "$maison/.local/share/man/man1/$programme.1.gz" ] \
        || echec "man does not find the page of $programme in ~/.local/share/man"
    connexion "$programme --version" >/dev/null || echec "$programme --version failed"
done
# The host loads the bundles of its own prefix, which ~/.local is not for them: here it is told.
for format in vst3 lv2; do
    info="$(connexion "orvane-hote info --module ~/.$format/Orvane.$format")"
    grep -q "^Module      $maison/.$format/Orvane.$format " <<< "$info" \
        || echec "orvane-hote did not load the user's $format bundle"
    grep -q '^Effect      "Orvane"' <<< "$info" || echec "orvane-hote info shows no Orvane in the $format bundle"
done
echo "Installed for one user; the login shell finds both programs, man their pages, the host both bundles"
