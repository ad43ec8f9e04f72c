#!/usr/bin/env bash
# The mastering race: how long orvane-hote takes to render a file to -14 LUFS under -1 dBTP,
# against ffmpeg's two-pass loudnorm (measure, then linear=true with the measured figures, as
# ffmpeg-normalize runs it), on the tracks of Debian's asc-music and fretsonfire-songs-sectoid,
# all on one core:
#   bash bench/course-ffmpeg.sh [ORVANE_HOTE] [--core N] [--rounds R]
# ORVANE_HOTE: the host to time (or the variable ORVANE_HOTE; build/tools/orvane-hote by
# default, which loads the module of its build); --core: the core both tools run on (the last
# this shell may run on unless given); --rounds: runs of each tool on each track (3), whose
# median is shown; DOSSIER: where the files go (build/course-ffmpeg). Installs what it lacks
# (as root).
# Each track is decoded once to a float WAV at its own rate, which both tools read; both write a
# 24-bit WAV at that rate. On each track the runs alternate (ffmpeg, Orvane, Orvane with its
# report and picture, and again), so that a load that comes and goes weighs on all alike.
# Prints a table of wall times; it is a measure, not a test: exits non-zero only when a tool
# fails (a render that does not conform is timed all the same, and marked).
set -euo pipefail
export LC_ALL=C
racine="$(cd "$(dirname "$0")/.." && pwd)"

hote="${ORVANE_HOTE:-$racine/build/tools/orvane-hote}"
coeur="" tours=3
while [ $# -gt 0 ]; do
    case "$1" in
        --core) [ $# -ge 2 ] || { echo "course-ffmpeg.sh: --core takes a core number" >&2; exit 2; }; coeur="$2"; shift ;;
        --rounds) [ $# -ge 2 ] || { echo "course-ffmpeg.sh: --rounds takes a count" >&2; exit 2; }; tours="$2"; shift ;;
        -*) echo "course-ffmpeg.sh: unknown option $1" >&2; exit 2 ;;
        *) hote="$1" ;;
    esac
    shift
done
[[ "$tours" =~ ^[1-9][0-9]*$ ]] || { echo "course-ffmpeg.sh: --rounds $tours is not a count of 1 or more" >&2; exit 2; }
# The last core of this process's affinity: on a machine shared with other work, the one
# least likely to be core 0's interrupts and first choices.
if [ -z "$coeur" ]; then
    affinite=$(taskset -pc $$ | sed 's/.*: *//')
    coeur="${affinite##*[,-]}"
fi
[[ "$coeur" =~ ^[0-9]+$ ]] && taskset -c "$coeur" true 2> /dev/null \
    || { echo "course-ffmpeg.sh: core $coeur is not one this process may run on" >&2; exit 2; }
[ -x "$hote" ] || { echo "course-ffmpeg.sh: no orvane-hote at $hote" >&2; exit 1; }
dossier="${DOSSIER:-$racine/build/course-ffmpeg}"
cible=-14 plafond=-1

paquets=(ffmpeg fretsonfire-songs-sectoid asc-music)
source "$racine/scripts/paquets-debian.sh"
installer_manquants "${paquets[@]}"

# Only what an earlier run left there goes: DOSSIER may be a folder of the user's.
rm -rf "$dossier/entrees" "$dossier/sorties" "$dossier/journaux" "$dossier/temps.tsv"
mkdir -p "$dossier/entrees" "$dossier/sorties" "$dossier/journaux"

# The songs of the game (their mix, not the guitar's stem) and asc's music: seven tracks.
# Names without spaces: package-song.
mapfile -t sources < <(dpkg -L fretsonfire-songs-sectoid asc-music | grep -E '/sectoid/[^/]+/song\.ogg$|/asc/music/[^/]+\.mp3$' | sort)
[ ${#sources[@]} -gt 0 ] || { echo "course-ffmpeg.sh: the packages hold no track" >&2; exit 1; }
nommer()
{
    local s="$1"
    case "$s" in
        */songs/sectoid/*) s="sectoid/${s#*/songs/sectoid/}"; s="${s%/song.ogg}" ;;
        */asc/music/*) s="asc/${s#*/asc/music/}"; s="${s%.*}" ;;
    esac
    s="${s// /_}"
    echo "${s//\//-}"
}

# The wall time of a command on the core, in seconds, into the variable `duree`; its output
# goes to the log named first. A tool that fails ends the run with its log.
duree=0
chronometrer()
{
    local journal="$1"; shift
    local debut="$EPOCHREALTIME" code=0
    taskset -c "$coeur" "$@" > "$journal" 2>&1 || code=$?
    duree=$(awk -v a="$debut" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    return "$code"
}
echouer() { cat "$2" >&2; echo "course-ffmpeg.sh: $1 failed on $3" >&2; exit 1; }

# loudnorm's two passes, timed together: the first measures, the second applies the measured
# figures with linear=true. loudnorm works at 192 kHz: -ar brings the output back to the input's
# rate. The second pass's report tells whether it kept to linear gain or fell back to dynamic.
normaliserFfmpeg()
{
    local entree="$1" sortie="$2" journal="$3" taux="$4"
    local reglage="I=$cible:TP=$plafond:LRA=11"
    ffmpeg -hide_banner -nostats -nostdin -i "$entree" -af "loudnorm=$reglage:print_format=json" -f null - 2> "$journal.passe1" || return
    champ() { grep -o "\"$1\" : \"[^\"]*\"" "$2" | tail -1 | cut -d'"' -f4; }
    local mesure="measured_I=$(champ input_i "$journal.passe1"):measured_TP=$(champ input_tp "$journal.passe1")"
    mesure+=":measured_LRA=$(champ input_lra "$journal.passe1"):measured_thresh=$(champ input_thresh "$journal.passe1")"
    mesure+=":offset=$(champ target_offset "$journal.passe1")"
    ffmpeg -hide_banner -nostats -nostdin -y -i "$entree" -af "loudnorm=$reglage:$mesure:linear=true:print_format=json" \
        -ar "$taux" -c:a pcm_s24le "$sortie" 2> "$journal.passe2" || return
    champ normalization_type "$journal.passe2" > "$journal.mode"
}
export -f normaliserFfmpeg
export cible plafond

echo "Decoding ${#sources[@]} tracks; timing ffmpeg's two-pass loudnorm and $hote render on core $coeur, $tours rounds"
printf '' > "$dossier/temps.tsv"
for s in "${sources[@]}"; do
    nom=$(nommer "$s")
    entree="$dossier/entrees/$nom.wav" journal="$dossier/journaux/$nom"
    ffmpeg -hide_banner -nostats -nostdin -loglevel error -y -i "$s" -c:a pcm_f32le "$entree"
    taux=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 "$entree")
    secondes=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$entree")
    for ((t = 1; t <= tours; ++t)); do
        chronometrer "$journal.ffmpeg" bash -c 'normaliserFfmpeg "$@"' _ "$entree" "$dossier/sorties/$nom.ffmpeg.wav" "$journal" "$taux" \
            || echouer ffmpeg "$journal.passe2" "$nom"
        tempsFfmpeg=$duree
        # 3: rendered, but short of the target or the profile's checks: timed all the same.
        code=0 codeRapport=0
        chronometrer "$journal.orvane" "$hote" render "$entree" "$dossier/sorties/$nom.orvane.wav" --target "$cible" --ceiling "$plafond" --force \
            || code=$?
        [ "$code" = 0 ] || [ "$code" = 3 ] || echouer orvane-hote "$journal.orvane" "$nom"
        tempsOrvane=$duree
        chronometrer "$journal.rapport" "$hote" render "$entree" "$dossier/sorties/$nom.orvane.wav" --target "$cible" --ceiling "$plafond" --force \
            --report "$dossier/sorties/$nom.json" --image "$dossier/sorties/$nom.png" || codeRapport=$?
        [ "$codeRapport" = 0 ] || [ "$codeRapport" = 3 ] || echouer "orvane-hote --report --image" "$journal.rapport" "$nom"
        tempsRapport=$duree
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$nom" "$secondes" "$tempsFfmpeg" "$tempsOrvane" "$tempsRapport" "$(cat "$journal.mode")" \
            "$((code + codeRapport))" >> "$dossier/temps.tsv"
        echo "  $nom round $t: ffmpeg $tempsFfmpeg s, Orvane $tempsOrvane s, with report $tempsRapport s"
    done
done

# The table: each track's medians over the rounds, and the sums of those.
echo
awk -F'\t' '
    function mediane(liste,    v, n, i, j, x) {
        n = split(liste, v, " ")
        for (i = 2; i <= n; ++i) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]; v[j + 1] = x }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    !($1 in duree) { ordre[++nb] = $1 }
    { duree[$1] = $2; f[$1] = f[$1] " " $3; o[$1] = o[$1] " " $4; r[$1] = r[$1] " " $5; mode[$1] = $6; if ($7 != 0) manque[$1] = "*" }
    END {
        entete = "%-34s %8s %9s %9s %13s %13s %11s  %s\n"
        ligne = "%-34s %8.1f %9.2f %9.2f %13.2f %13.2f %10.1f%%  %s\n"
        printf entete, "track", "length s", "ffmpeg s", "Orvane s", "Orvane/ffmpeg", "w/ report s", "report +%", "ffmpeg mode"
        for (i = 1; i <= nb; ++i) {
            n = ordre[i]
            mf = mediane(f[n]); mo = mediane(o[n]); mr = mediane(r[n])
            sd += duree[n]; sf += mf; so += mo; sr += mr
            printf ligne, n manque[n], duree[n], mf, mo, mo / mf, mr, 100 * (mr / mo - 1), mode[n]
            if (manque[n] != "") note = 1
        }
        printf ligne, "total", sd, sf, so, so / sf, sr, 100 * (sr / so - 1), ""
        printf "medians of the rounds; goals: Orvane/ffmpeg at most 0.67, the report and picture at most +10%%\n"
        if (note) printf "*: rendered, but the render does not conform (see its log)\n"
    }' "$dossier/temps.tsv"
