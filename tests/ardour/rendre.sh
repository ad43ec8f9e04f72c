#!/usr/bin/env bash
# Renders a stereo WAV file through a plug-in in Ardour, headless:
#   rendre.sh IN.wav OUT.wav LV2|VST3 PATH.lv2|PATH.vst3
# OUT is a 32-bit float WAV of the session's range: the input's length, from its first sample.
# Ardour's settings, caches and the session live in a scratch folder, removed afterwards.
set -euo pipefail
ici="$(cd "$(dirname "$0")" && pwd)"
entree="$(realpath "$1")"; sortie="$(realpath -m "$2")"; type="$3"; id="$4"

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
export HOME="$travail/home" XDG_CONFIG_HOME="$travail/home/.config" XDG_CACHE_HOME="$travail/home/.cache" \
       XDG_DATA_HOME="$travail/home/.local/share" XDG_RUNTIME_DIR="$travail/run"
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$travail/sessions" "$(dirname "$sortie")"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

# Ardour hides its Dummy backend unless told otherwise.
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'FIN'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
FIN
# The export: WAV, 32-bit float, at the session's rate, nothing added (no dither, no
# normalisation, no trimming), named after the session's range.
cp "$ici/rendu-f32.format" "$ici/rendu-f32.preset" "$XDG_CONFIG_HOME/ardour7/export/"

# Ardour looks for plug-ins in the module's folder only.
if [ "$type" = LV2 ]; then
    export LV2_PATH="$(dirname "$(realpath "$id")")"
    id="$(grep -B1 'a lv2:Plugin' "$id/manifest.ttl" | head -1 | tr -d '<> \t')"
else
    # Its session tool reads its VST3 scan cache only: the scanner fills it first, and the
    # plug-in is then named by the class ID it wrote there.
    export VST3_PATH="$(dirname "$(realpath "$id")")"
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$(realpath "$id")"
    id="$(grep -ho 'VST3Info uid="[0-9A-F]*"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i | head -1 | cut -d'"' -f2)"
    [ -n "$id" ] || { echo "rendre.sh: the VST3 scan found no plug-in" >&2; exit 1; }
fi

journal="$travail/ardour.log"
phase() {
    timeout -k 10 300 ardour7-lua "$ici/rendu.lua" "$1" "$entree" "$sortie" "$type" "$id" "$travail/sessions" \
        </dev/null >>"$journal" 2>&1
}
rm -f "$sortie"
if ! { phase creer && grep -q '^CREE' "$journal" && phase exporter && grep -q '^EXPORTE' "$journal" && [ -s "$sortie" ]; }; then
    cat "$journal" >&2
    echo "rendre.sh: Ardour did not render $entree" >&2
    exit 1
fi
grep '^latency' "$journal" || true
