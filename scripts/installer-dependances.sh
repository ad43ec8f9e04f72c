#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run as root on Debian bookworm).
set -euo pipefail

paquets=(
    cmake g++ make ninja-build pkg-config
    ccache                                        # a compiler cache outside the clone, for a second build
    juce-modules-source juce-modules-source-data # JUCE 7.0.5 and its CMake support
    libflac-dev                                   # FLAC files the headless host writes
    libavformat-dev libavcodec-dev libavutil-dev  # the headless host's reader: FFmpeg's demuxers and decoders
    libgtest-dev libbenchmark-dev                 # tests and benchmarks
    libebur128-dev                                # loudness and true peak in the host's reports; the tests' reference
    libfftw3-dev                                  # the ideal reconstruction the loudness comparison is judged by
    locales                                       # a comma-decimal locale for the tests
    fonts-dejavu-core                             # the editor's default sans-serif and monospaced faces
    clang libclang-rt-14-dev                      # the fuzz target: clang 14 and its libFuzzer runtime
    x42-plugins liblilv-dev lv2-dev               # a peer in the benchmarks: x42-dpl, hosted through lilv
    qemu-user                                     # the arithmetic tests again on models of older processors
    dpkg-dev lintian                              # the Debian package: its dependencies, its check
    serdi                                         # an RDF reader for the LV2 bundle's description
    ardour sox                                    # a real host to render through, and its check
)

source "$(dirname "$0")/paquets-debian.sh"
installer_manquants "${paquets[@]}"

# Hosts may run with a comma as decimal separator: the tests read and write numbers under one.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    locale-gen >/dev/null
fi
