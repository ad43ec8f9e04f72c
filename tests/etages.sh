#!/usr/bin/env bash
# The house's floors: each folder of the code may include only the folders on its own floor and
# below, so that no arrow runs back up. Each line below names a folder, then the folders of ours
# it may include besides itself ("source": any of the plug-in's, all of which are below the
# tools); an include of one of our folders that its line does not name fails the check, with the
# file and the line. Libraries' headers (JUCE, FFmpeg, the VST3 SDK's)
# are not ours, and not checked.
set -euo pipefail
racine="${1:-$(dirname "$0")/..}"
cd "$racine"

etages='
source/engine
source/parametres
source/reseau
source/signaux
source/autoreglage       engine parametres
source/editor            engine parametres autoreglage
source/processor         engine parametres autoreglage editor reseau
tools/commun             source
tools/chef               source commun
tools/hote/fichiers      source commun
tools/hote/hebergement   source commun hote/fichiers
tools/hote/rapport       source commun hote/fichiers
tools/hote/masterisation source commun hote/fichiers hote/hebergement hote/rapport
tools/hote/lot           source commun hote/fichiers hote/hebergement hote/rapport hote/masterisation
tools/hote/commandes     source commun hote/fichiers hote/hebergement hote/rapport hote/masterisation hote/lot
'
# Our folders, as an include names them: hote's by their stage.
notres='^(engine|parametres|reseau|signaux|autoreglage|editor|processor|commun|chef|hote/[a-z]+)/'

fautes=0
while read -r dossier permis; do
    [ -n "$dossier" ] || continue
    [ -d "$dossier" ] || { echo "no folder $dossier: the floors above name one the tree no longer has"; fautes=$((fautes + 1)); continue; }
    soi="${dossier#source/}"; soi="${soi#tools/}"
    while IFS=: read -r fichier ligne texte; do
        chemin="$(sed -E 's/^#include "([^"]*)".*/\1/' <<< "$texte")"
        [[ "$chemin" =~ $notres ]] || continue
        cible="${BASH_REMATCH[1]}"
        [ "$cible" = "$soi" ] && continue
        [ -d "source/$cible" ] && [[ " $permis " == *" source "* ]] && continue
        if [[ " $permis " != *" $cible "* ]]; then
            echo "$fichier:$ligne: $dossier includes $chemin, which is not on its floor or below"
            fautes=$((fautes + 1))
        fi
    done < <(grep -rnE '^#include "' "$dossier" --include='*.h' --include='*.cpp' || true)
done <<< "$etages"
# Every folder of ours has its floor.
for d in source/*/ tools/hote/*/; do
    d="${d%/}"
    grep -qE "^$d( |$)" <<< "$etages" || { echo "$d has no floor in the list of this check: give it one"; fautes=$((fautes + 1)); }
done
[ "$fautes" -eq 0 ] && echo "every include runs down a floor or stays on it" || exit 1
