#!/usr/bin/env bash
# The ceiling through the codec, on the free music Debian ships (asc-music's three MP3s and
# fretsonfire-songs-sectoid's four songs): each track to -14 and -9 LUFS under -1 dBTP, then
# MP3 128 and 320, AAC 128 and 256, Opus 96 and 160,
#   - by orvane-hote, which decodes its output and renders again under a lower ceiling while it
#     peaks over -1 dBTP;
#   - by ffmpeg: two-pass loudnorm (linear=true, TP=-1) to a float WAV, then the same encoder at
#     the same bit rate;
# both at 44.1 kHz (Opus: 48 kHz), each output decoded by the ffmpeg CLI to a float WAV and judged by orvane-juge (the ideal
# reconstruction's true peak, libebur128's loudness):
#   bash bench/plafond-codec.sh [ORVANE_HOTE]
# ORVANE_HOTE: the host (build/tools/orvane-hote by default); ORVANE_JUGE: the judge
# (build/bench/orvane-juge); DOSSIER: where the files go (build/plafond-codec); JOBS: renders at
# once (6 by default). Installs what it lacks (as root). Prints a table; exits non-zero when an
# output of Orvane decodes over -1 dBTP (ffmpeg's are shown, not failed). Not part of the tests:
# it takes minutes.
set -euo pipefail
export LC_ALL=C
racine="$(cd "$(dirname "$0")/.." && pwd)"

hote="${1:-${ORVANE_HOTE:-$racine/build/tools/orvane-hote}}"
juge="${ORVANE_JUGE:-$racine/build/bench/orvane-juge}"
dossier="${DOSSIER:-$racine/build/plafond-codec}"
jobs="${JOBS:-6}"
plafond=-1

[ -x "$juge" ] || { echo "plafond-codec.sh: no judge at $juge (build the target orvane-juge)" >&2; exit 1; }
[ -x "$hote" ] || { echo "plafond-codec.sh: no orvane-hote at $hote" >&2; exit 1; }

source "$racine/scripts/paquets-debian.sh"
installer_manquants ffmpeg fretsonfire-songs-sectoid asc-music

# Only what an earlier run left there goes: DOSSIER may be a folder of the user's.
rm -rf "$dossier/orvane" "$dossier/ffmpeg" "$dossier/lignes"
mkdir -p "$dossier/orvane" "$dossier/ffmpeg" "$dossier/lignes"

mapfile -t sources < <( (dpkg -L asc-music | grep -Ei '\.mp3$'; dpkg -L fretsonfire-songs-sectoid | grep '/song\.ogg$') | sort)
[ ${#sources[@]} -gt 0 ] || { echo "plafond-codec.sh: the packages hold no audio file" >&2; exit 1; }

nommer()
{
    local s="$1"
    case "$s" in
        */fretsonfire/data/songs/*) s="${s#*/songs/}"; s="${s%/song.ogg}" ;;
        */asc/music/*) s="asc/${s#*/asc/music/}"; s="${s%.*}" ;;
    esac
    s="${s// /_}"
    echo "${s//\//-}"
}

# codec bit-rate: extension, ffmpeg's encoder
codecs=("mp3 128" "mp3 320" "aac 128" "aac 256" "opus 96" "opus 160")
extension() { case "$1" in mp3) echo mp3 ;; aac) echo m4a ;; opus) echo opus ;; esac; }
encodeur() { case "$1" in mp3) echo libmp3lame ;; aac) echo aac ;; opus) echo libopus ;; esac; }

# dBTP and LUFS of a file decoded by the ffmpeg CLI to a float WAV.
juger()
{
    local f="$1" wav="$1.decode.wav"
    ffmpeg -v error -nostdin -y -i "$f" -c:a pcm_f32le "$wav"
    "$juge" "$wav" | cut -f2,3
    rm -f "$wav"
}

# One track, one target, one codec: a line of the table.
essai()
{
    local source="$1" cible="$2" codec="$3" debit="$4"
    local nom ext taux=() tauxFfmpeg=()
    nom="$(nommer "$source")-$cible-$codec$debit"
    ext="$(extension "$codec")"
    # Both at the rate a platform delivers: Opus's 48 kHz, else 44.1 kHz (asc-music's tracks are
    # at 22.05 kHz, where MP3 takes at most 160 kbit/s).
    local t=44100
    [ "$codec" = opus ] && t=48000
    taux=(--rate "$t")
    tauxFfmpeg=(-ar "$t")

    local sortie="$dossier/orvane/$nom.$ext" rapport="$dossier/orvane/$nom.json"
    local debut fin
    debut=$(date +%s.%N)
    "$hote" render "$source" "$sortie" --target "$cible" --ceiling "$plafond" --bitrate "$debit" "${taux[@]}" \
        --report "$rapport" --force > "$dossier/orvane/$nom.txt" 2>&1 || true
    fin=$(date +%s.%N)
    local passes ceilings
    passes=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["codecPasses"]))' "$rapport")
    ceilings=$(python3 -c 'import json,sys; print(",".join("%.1f" % p["ceilingDbtp"] for p in json.load(open(sys.argv[1]))["codecPasses"]))' "$rapport")
    local orvane
    orvane=$(juger "$sortie")

    # loudnorm's two passes, as ffmpeg-normalize runs them, to the track's own rate.
    local reglage="I=$cible:TP=$plafond:LRA=11" journal="$dossier/ffmpeg/$nom.log" wav="$dossier/ffmpeg/$nom.wav"
    local tauxSource
    tauxSource=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 "$source")
    ffmpeg -hide_banner -nostats -nostdin -i "$source" -af "loudnorm=$reglage:print_format=json" -f null - 2> "$journal"
    champ() { grep -o "\"$1\" : \"[^\"]*\"" "$journal" | tail -1 | cut -d'"' -f4; }
    local mesure="measured_I=$(champ input_i):measured_TP=$(champ input_tp):measured_LRA=$(champ input_lra)"
    mesure+=":measured_thresh=$(champ input_thresh):offset=$(champ target_offset)"
    ffmpeg -v error -nostdin -y -i "$source" -af "loudnorm=$reglage:$mesure:linear=true" -ar "$tauxSource" -c:a pcm_f32le "$wav"
    ffmpeg -v error -nostdin -y -i "$wav" "${tauxFfmpeg[@]}" -c:a "$(encodeur "$codec")" -b:a "${debit}k" "$dossier/ffmpeg/$nom.$ext"
    rm -f "$wav"
    local ffmpeg
    ffmpeg=$(juger "$dossier/ffmpeg/$nom.$ext")

    printf '%s\t%s\t%s %s\t%s\t%s\t%s\t%.1f\t%s\n' "$(nommer "$source")" "$cible" "$codec" "$debit" "$passes" "$ceilings" \
        "$orvane" "$(awk -v a="$debut" -v b="$fin" 'BEGIN { print b - a }')" "$ffmpeg" > "$dossier/lignes/$nom.tsv"
}

# The tasks, JOBS at once.
taches=()
for s in "${sources[@]}"; do
    for cible in -14 -9; do
        for c in "${codecs[@]}"; do
            taches+=("$s|$cible|$c")
        done
    done
done
export -f essai nommer extension encodeur juger
export dossier hote juge plafond
printf '%s\n' "${taches[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'IFS="|" read -r s c k <<< "$1"; essai "$s" "$c" ${k% *} ${k#* }' _ {}

{
    printf 'track\ttarget\tcodec\tpasses\tceilings\torvane dBTP\torvane LUFS\torvane s\tffmpeg dBTP\tffmpeg LUFS\n'
    cat "$dossier"/lignes/*.tsv | sort
} | tee "$dossier/plafond-codec.tsv" | column -t -s $'\t'

# Orvane's outputs all hold the ceiling as decoded.
awk -F'\t' -v p="$plafond" 'NR > 1 && $6 > p { print "over the ceiling: " $1 " " $2 " " $3 ": " $6 " dBTP"; n++ } END { exit n > 0 }' \
    "$dossier/plafond-codec.tsv"
