#!/usr/bin/env bash
# Renders a quiet stereo program through a plug-in in Ardour (rendre.sh) and checks that the
# export is the input, in time: far under the ceiling Orvane changes nothing but by its filters
# (under -60 dBFS), while a single sample of latency left uncompensated leaves a difference of
# -38 dBFS on this program. The first and last 10 ms, where the filters ring around the file's
# abrupt edges, are left out.
#   aligne.sh LV2|VST3 PATH.lv2|PATH.vst3
set -euo pipefail
ici="$(cd "$(dirname "$0")" && pwd)"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT

sox -n -r 48000 -c 2 -b 32 -e floating-point "$travail/entree.wav" synth 2 sine 997 sine 331 vol 0.1
bash "$ici/rendre.sh" "$travail/entree.wav" "$travail/sortie.wav" "$1" "$2"

longueurs="$(soxi -V1 -s "$travail/entree.wav") $(soxi -V1 -s "$travail/sortie.wav")"
sox -V1 -m -v 1 "$travail/entree.wav" -v -1 "$travail/sortie.wav" "$travail/ecart.wav" trim 0.01 -0.01
ecart="$(sox -V1 "$travail/ecart.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')"
echo "Ardour, $1: lengths in and out $longueurs, largest difference $ecart"
read -r dans hors <<< "$longueurs"
[ "$dans" = "$hors" ] || { echo "aligne.sh: the export's length differs from the input's" >&2; exit 1; }
awk -v e="$ecart" 'BEGIN { exit !(e < 0.001) }' || { echo "aligne.sh: the export is not the input in time" >&2; exit 1; }
