#!/usr/bin/env bash
# Loudness normalisation of the free music Debian ships, by ffmpeg's two-pass loudnorm (what
# ffmpeg-normalize runs) and by orvane-hote's batch mode, both to -14 LUFS under -1 dBTP, each
# output judged by orvane-juge (ideal reconstruction's true peak, libebur128's loudness):
#   bash bench/contre-ffmpeg.sh [ORVANE_HOTE] [--ffmpeg-seulement]
# ORVANE_HOTE: the host to try (or the variable ORVANE_HOTE; build/tools/orvane-hote by default);
# ORVANE_JUGE: the judge (build/bench/orvane-juge); DOSSIER: where the files go
# (build/contre-ffmpeg); JOBS: tracks at once (every core). Installs what it lacks (as root).
# Prints a table; exits non-zero when an output of Orvane is off -14 LUFS by more than 0.1 LU or
# over -1 dBTP (ffmpeg's misses are shown, not failed). Not part of the tests: it takes minutes.
set -euo pipefail
export LC_ALL=C
racine="$(cd "$(dirname "$0")/.." && pwd)"

hote="${ORVANE_HOTE:-$racine/build/tools/orvane-hote}"
ffmpegSeulement=0
for a in "$@"; do
    case "$a" in
        --ffmpeg-seulement) ffmpegSeulement=1 ;;
        -*) echo "contre-ffmpeg.sh: unknown option $a" >&2; exit 2 ;;
        *) hote="$a" ;;
    esac
done
juge="${ORVANE_JUGE:-$racine/build/bench/orvane-juge}"
dossier="${DOSSIER:-$racine/build/contre-ffmpeg}"
jobs="${JOBS:-$(nproc)}"
cible=-14 plafond=-1 ecart=0.1

[ -x "$juge" ] || { echo "contre-ffmpeg.sh: no judge at $juge (build the target orvane-juge)" >&2; exit 1; }
if [ "$ffmpegSeulement" = 0 ] && [ ! -x "$hote" ]; then
    echo "contre-ffmpeg.sh: no orvane-hote at $hote (or pass --ffmpeg-seulement)" >&2; exit 1
fi

paquets=(ffmpeg fretsonfire-songs-sectoid asc-music)
source "$racine/scripts/paquets-debian.sh"
installer_manquants "${paquets[@]}"

# Only what an earlier run left there goes: DOSSIER may be a folder of the user's.
rm -rf "$dossier/entrees" "$dossier/ffmpeg" "$dossier/orvane" "$dossier/journaux" "$dossier"/juge-*.tsv "$dossier/modes.tsv"
mkdir -p "$dossier/entrees" "$dossier/ffmpeg" "$dossier/orvane" "$dossier/journaux"

# Every audio file of the two packages, one track each (the game's songs come as stems: the
# band, and the guitar alone). Names without spaces: package-song-stem.
mapfile -t sources < <(dpkg -L fretsonfire-songs-sectoid asc-music | grep -Ei '\.(ogg|mp3|flac|wav)$' | sort)
[ ${#sources[@]} -gt 0 ] || { echo "contre-ffmpeg.sh: the packages hold no audio file" >&2; exit 1; }

nommer()
{
    local s="$1"
    case "$s" in
        */fretsonfire/data/songs/*) s="${s#*/songs/}" ;;
        */asc/music/*) s="asc/${s#*/asc/music/}" ;;
    esac
    s="${s%.*}"
    s="${s// /_}"
    echo "${s//\//-}"
}

# The two passes of loudnorm, as ffmpeg-normalize runs them: measure, then the measured figures
# back with linear=true. loudnorm works at 192 kHz: -ar brings the output back to the input's rate.
# Pass 2's own report tells whether it kept to linear gain or fell back to its dynamic mode.
normaliserFfmpeg()
{
    local nom="$1" entree="$dossier/entrees/$1.wav" journal="$dossier/journaux/$1"
    local reglage="I=$cible:TP=$plafond:LRA=11"
    local taux
    taux=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 "$entree")
    ffmpeg -hide_banner -nostats -nostdin -i "$entree" -af "loudnorm=$reglage:print_format=json" -f null - 2> "$journal.passe1"
    champ() { grep -o "\"$1\" : \"[^\"]*\"" "$2" | tail -1 | cut -d'"' -f4; }
    local mesure="measured_I=$(champ input_i "$journal.passe1"):measured_TP=$(champ input_tp "$journal.passe1")"
    mesure+=":measured_LRA=$(champ input_lra "$journal.passe1"):measured_thresh=$(champ input_thresh "$journal.passe1")"
    mesure+=":offset=$(champ target_offset "$journal.passe1")"
    ffmpeg -hide_banner -nostats -nostdin -y -i "$entree" -af "loudnorm=$reglage:$mesure:linear=true:print_format=json" \
        -ar "$taux" -c:a pcm_f32le "$dossier/ffmpeg/$nom.wav" 2> "$journal.passe2"
    champ normalization_type "$journal.passe2" > "$journal.mode"
}

preparer()
{
    local source="$1" nom="$2"
    ffmpeg -hide_banner -nostats -nostdin -loglevel error -y -i "$source" -c:a pcm_f32le "$dossier/entrees/$nom.wav"
    normaliserFfmpeg "$nom"
}

echo "Converting ${#sources[@]} tracks and normalising them with ffmpeg's loudnorm ($jobs at once)"
noms=()
for s in "${sources[@]}"; do noms+=("$(nommer "$s")"); done
pids=()
for i in "${!sources[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    preparer "${sources[i]}" "${noms[i]}" &
    pids+=($!)
done
# A track that failed fails the run: each job's own code, whenever it ended.
for p in "${pids[@]}"; do wait "$p"; done

entrees=(); for n in "${noms[@]}"; do entrees+=("$dossier/entrees/$n.wav"); done

if [ "$ffmpegSeulement" = 0 ]; then
    echo "Normalising them with $hote"
    "$hote" render "${entrees[@]}" -o "$dossier/orvane" --cible "$cible" --plafond "$plafond" > "$dossier/journaux/orvane" 2>&1 \
        || { cat "$dossier/journaux/orvane" >&2; echo "contre-ffmpeg.sh: orvane-hote failed" >&2; exit 1; }
fi

# One judge per file, as many at once as tracks are normalised; its lines are
# path<TAB>dBTP<TAB>LUFS, and a file it cannot read leaves no line (its message goes to stderr).
echo "Judging"
juger()
{
    local fichiers=()
    for n in "${noms[@]}"; do [ -f "$dossier/$1/$n.wav" ] && fichiers+=("$dossier/$1/$n.wav"); done
    [ ${#fichiers[@]} -gt 0 ] || return 0
    printf '%s\0' "${fichiers[@]}" | xargs -0 -n 1 -P "$jobs" "$juge" > "$dossier/juge-$1.tsv" || true
}
juger entrees
juger ffmpeg
[ "$ffmpegSeulement" = 1 ] || juger orvane

for n in "${noms[@]}"; do printf '%s\t%s\n' "$n" "$(cat "$dossier/journaux/$n.mode")"; done > "$dossier/modes.tsv"

# The table: for each track, its figures as it came, ffmpeg's and Orvane's, each output
# marked ok or MISS against the target.
awk -F'\t' -v cible="$cible" -v plafond="$plafond" -v ecart="$ecart" -v ffmpegSeulement="$ffmpegSeulement" '
    function nom(chemin) { sub(/.*\//, "", chemin); sub(/\.wav$/, "", chemin); return chemin }
    function verdict(l, t) { return (l != "" && l + 0 >= cible - ecart && l + 0 <= cible + ecart && t + 0 <= plafond) ? "ok" : "MISS" }
    FILENAME ~ /modes.tsv$/ { ordre[++nb] = $1; mode[$1] = $2; next }
    { n = nom($1); split(FILENAME, p, "juge-"); jeu = p[2]; sub(/\.tsv$/, "", jeu); tp[jeu, n] = $2; lu[jeu, n] = $3 }
    END {
        printf "%-36s %9s %9s | %9s %9s %-8s %-4s | %9s %9s %-4s\n", "track", "in LUFS", "in dBTP", "ff LUFS", "ff dBTP", "ff mode", "ff", "Or LUFS", "Or dBTP", "Or"
        rates = 0
        for (i = 1; i <= nb; ++i)
        {
            n = ordre[i]
            vf = verdict(lu["ffmpeg", n], tp["ffmpeg", n])
            if (ffmpegSeulement == 1)
                vo = "-"
            else
            {
                vo = verdict(lu["orvane", n], tp["orvane", n])
                if (vo != "ok") ++rates
            }
            printf "%-36s %9s %9s | %9s %9s %-8s %-4s | %9s %9s %-4s\n", n, lu["entrees", n], tp["entrees", n],
                lu["ffmpeg", n], tp["ffmpeg", n], mode[n], vf, lu["orvane", n], tp["orvane", n], vo
            if (vf != "ok") ++ratesFfmpeg
        }
        printf "ffmpeg: %d of %d tracks missed", ratesFfmpeg + 0, nb
        if (ffmpegSeulement != 1) printf "; Orvane: %d of %d tracks missed", rates, nb
        printf " (target %s LUFS within %s LU, at most %s dBTP)\n", cible, ecart, plafond
        exit (rates > 0)
    }' "$dossier/modes.tsv" "$dossier"/juge-*.tsv
