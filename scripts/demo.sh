#!/usr/bin/env bash
# Builds the plug-ins and the host, then shows the plug-in as a host sees it and renders a generated signal
# through it, and paints its editor at work. The results are in out/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh" construction
bash "$racine/scripts/construire.sh" "$racine/build" --livrables

hote="$racine/build/tools/orvane-hote"
mkdir -p "$racine/out"
"$hote" info
"$hote" signal "$racine/out/signal.wav" --seconds 8
"$hote" render "$racine/out/signal.wav" "$racine/out/rendu.wav" entree=6 plafond=-1
echo "Rendered out/signal.wav -> out/rendu.wav (input +6 dB, ceiling -1 dBTP)."
"$hote" analyse "$racine/out/signal.wav"
"$hote" render "$racine/out/signal.wav" "$racine/out/rendu-auto.wav" --auto
echo "Rendered out/signal.wav -> out/rendu-auto.wav with what Auto chose."
"$hote" editor "$racine/out/editeur.png" "$racine/out/signal.wav"
echo "Painted the editor at work on out/signal.wav: out/editeur.png."
echo "The plug-in: $racine/build/source/Orvane_artefacts/Release/VST3/Orvane.vst3"
