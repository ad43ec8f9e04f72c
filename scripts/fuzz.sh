#!/usr/bin/env bash
# Builds the network code's fuzz target with clang in build-fuzz/ and runs it for a bounded time
# (ORVANE_FUZZ_SECONDES, 60 by default) from a copy of the seed corpus. Fails on any crash,
# sanitizer report, leak, timeout or memory excess; the input at fault is left in build-fuzz/trouvailles/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
bash "$racine/scripts/installer-dependances.sh"

dossier="$racine/build-fuzz"
cmake -S "$racine/fuzz" -B "$dossier" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dossier" -j"$(nproc)"

# New inputs the fuzzer finds go into the build's copy, never into the repository.
mkdir -p "$dossier/corpus" "$dossier/trouvailles"
cp "$racine"/fuzz/graines/* "$dossier/corpus/"

# -max_len: the largest message is about 1 KiB; 64 KiB holds many frames, long strings and deep
# texts, and the 1 MiB limit is reached by what a header announces, not by bytes sent.
# -timeout: one input takes milliseconds; seconds mean a loop.
UBSAN_OPTIONS=print_stacktrace=1 "$dossier/reseau_fuzz" "$dossier/corpus" \
    -max_total_time="${ORVANE_FUZZ_SECONDES:-60}" -max_len=65536 -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$dossier/trouvailles/" -print_final_stats=1
