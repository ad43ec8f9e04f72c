#!/usr/bin/env bash
# What the plug-in's modules link: a DAW loads them into its own process, so they take only the
# C and C++ runtimes and the libraries JUCE draws with (PNG, JPEG, FreeType, zlib), plus a
# sanitizer's runtime in such a tree. A codec library (FLAC, Ogg, FFmpeg...) is the host's
# business, never the modules'. Each argument is a module's shared object.
set -euo pipefail
permis='^(libc|libm|libstdc\+\+|libgcc_s|ld-linux-x86-64|libpng16|libjpeg|libfreetype|libz|libasan|libubsan|libtsan)\.so'
fautes=0
for module in "$@"; do
    [ -f "$module" ] || { echo "no module at $module"; fautes=$((fautes + 1)); continue; }
    while read -r bibliotheque; do
        [[ "$bibliotheque" =~ $permis ]] && continue
        echo "$module links $bibliotheque, which a plug-in module has no use for"
        fautes=$((fautes + 1))
    done < <(LC_ALL=C readelf -d "$module" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
done
[ "$fautes" -eq 0 ] && echo "the modules link the runtimes and JUCE's drawing libraries only" || exit 1
