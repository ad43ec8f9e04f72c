# Sourced by the scripts that need Debian packages: the packages of each job, and
# installer_manquants, which installs those of its arguments not installed.
# A job takes what it builds with and what it runs: building the plug-ins and programs (and so
# installing them) needs far less than the tests, whose hosts, emulators and checkers weigh more
# than the build itself.

# The plug-ins, the host and the leader (all that installer.sh and the package install).
paquets_construction=(
    cmake g++ ninja-build pkg-config
    ccache                                        # a compiler cache outside the clone, for a second build
    juce-modules-source juce-modules-source-data # JUCE 7.0.5 and its CMake support
    libavformat-dev libavcodec-dev libavutil-dev  # the headless host's reader and writer: FFmpeg's demuxers, decoders, encoders and muxers
    libogg-dev                                    # where an Ogg file's last page ends: a cut one is told from a whole one
    libtag1-dev                                   # the tags the headless host carries from input to output
    libebur128-dev                                # loudness and true peak in the host's reports; the tests' reference
    libsoxr-dev                                   # the headless host's sample-rate conversion (--rate)
    libfftw3-dev                                  # the ideal reconstruction that holds a lossy output's decoded true peak under the ceiling, and the judge's
    fonts-dejavu-core                             # the editor's default sans-serif and monospaced faces
)
# What the tests and the benchmarks build with (the default build has both), and what the tests run.
paquets_essais=(
    libgtest-dev libbenchmark-dev                 # tests and benchmarks
    libsndfile1-dev                               # the tests' and the judge's reader of audio files, apart from the host's FFmpeg
    libfftw3-dev                                  # the ideal reconstruction the loudness comparison and the host's renders are judged by; the dither's spectra
    liblilv-dev lv2-dev                           # the benchmarks host their LV2 peer through lilv
    locales                                       # a comma-decimal locale for the tests
    ffmpeg asc-music                              # real music (Debian's free MP3s), cut by ffmpeg's CLI into the host's test inputs in every format
    qemu-user                                     # the arithmetic tests again on models of older processors
    serdi                                         # an RDF reader for the LV2 bundle's description
    ffmpeg asc-music time                         # the tests' inputs made from a real track; the outputs judged by ffprobe (tags included) and decoded by ffmpeg; peak memory
)
paquets_pair=(x42-plugins)                        # a peer in the benchmarks: x42-dpl
paquets_paquet=(dpkg-dev file lintian)            # the Debian package: its dependencies, its check
paquets_essai_paquet=(ardour sox man-db lilv-utils) # the installed package tried in a real host, its man pages, lv2info
paquets_fuzz=(clang libclang-rt-14-dev)           # the fuzz target: clang 14 and its libFuzzer runtime
paquets_format=(clang-format-14)                  # the formatter, whose version fixes the layout

# paquets_du_travail JOB: prints the packages of JOB, one a line; fails on an unknown job.
paquets_du_travail() {
    local parties
    case "$1" in
        construction) parties=(construction) ;;
        tests)        parties=(construction essais) ;;
        bench)        parties=(construction essais pair) ;;
        paquet)       parties=(construction paquet) ;;
        essai-paquet) parties=(essai_paquet) ;;
        fuzz)         parties=(construction fuzz) ;;
        format)       parties=(format) ;;
        ci)           parties=(construction essais paquet essai_paquet fuzz format) ;;
        *) return 1 ;;
    esac
    local partie
    for partie in "${parties[@]}"; do
        local -n liste="paquets_$partie"
        printf '%s\n' "${liste[@]}"
        unset -n liste
    done
}
travaux_debian="construction tests bench paquet essai-paquet fuzz format ci"

installer_manquants() {
    local manquants=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
    done
    if [ ${#manquants[@]} -gt 0 ]; then
        echo "Installing: ${manquants[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
    fi
}
