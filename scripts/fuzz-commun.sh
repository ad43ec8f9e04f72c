# Sourced by fuzz.sh and explorer-fuzz.sh: builds the fuzz target (construire-fuzz.sh), and sets
# `dossier`, `cible` and the libFuzzer `options` both use.
bash "$racine/scripts/construire-fuzz.sh"

dossier="$racine/build-fuzz"
cible="$dossier/reseau_fuzz"
mkdir -p "$dossier/trouvailles"

# -max_len: the largest message is about 1 KiB; 64 KiB holds many frames, long strings and deep
# texts, and the 1 MiB limit is reached by what a header announces, not by bytes sent.
# -timeout: one input takes milliseconds; seconds mean a loop.
export UBSAN_OPTIONS=print_stacktrace=1
options=(-max_len=65536 -timeout=10 -rss_limit_mb=1024 -artifact_prefix="$dossier/trouvailles/" -print_final_stats=1)
