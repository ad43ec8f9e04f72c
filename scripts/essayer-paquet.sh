#!/usr/bin/env bash
# Installs the package scripts/paquet.sh built, as a user would (apt-get, as root), runs what it
# installed (orvane-hote on both installed bundles, Ardour on both, lv2info on the LV2 one),
# removes it and checks that nothing of it is left.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh" essai-paquet
paquet="$(ls "$racine"/build/orvane_*_amd64.deb)"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$paquet" >/dev/null
# Installed, Orvane would be loaded in place of the build's modules by the tests that follow.
trap 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orvane >/dev/null 2>&1 || true' EXIT
mapfile -t fichiers < <(dpkg -L orvane)

for format in vst3 lv2; do
    attendu="Module      /usr/lib/$format/Orvane.$format"
    /usr/bin/orvane-hote info --format "$format" > "$racine/build/info-installe-$format.txt"
    grep -q "^$attendu" "$racine/build/info-installe-$format.txt" || { echo "orvane-hote did not load $attendu" >&2; exit 1; }
    grep -q '^Effect      "Orvane"' "$racine/build/info-installe-$format.txt"
done
man -w orvane-hote orvane-chef >/dev/null
# An LV2 host reads the maintainer's e-mail from the description; a relative IRI there, which JUCE
# writes for an empty or bare address, would show as the path of dsp.ttl.
LV2_PATH=/usr/lib/lv2 lv2info https://mirelda.audio/plugins/orvane > "$racine/build/lv2info-installe.txt"
grep -Eq '^\s*Author Email:\s+mailto:[^@/]+@[^@/]+$' "$racine/build/lv2info-installe.txt" \
    || { echo "lv2info shows no mailto: e-mail for the installed LV2 bundle: $(grep 'Author Email' "$racine/build/lv2info-installe.txt")" >&2; exit 1; }
bash "$racine/tests/ardour/aligne.sh" LV2 /usr/lib/lv2/Orvane.lv2
bash "$racine/tests/ardour/aligne.sh" VST3 /usr/lib/vst3/Orvane.vst3

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq orvane >/dev/null
restes=()
for f in "${fichiers[@]}"; do
    # A folder another package also owns (/usr/bin, /usr/lib/lv2 …) stays, as it should.
    [ -e "$f" ] && ! { [ -d "$f" ] && dpkg -S "$f" >/dev/null 2>&1; } && restes+=("$f")
done
[ ${#restes[@]} -eq 0 ] || { echo "left behind by the package: ${restes[*]}" >&2; exit 1; }
echo "Package installed, tried and removed; nothing of it is left"
