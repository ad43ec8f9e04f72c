#!/usr/bin/env bash
# Formats our C++ with clang-format 14 and the rules in .clang-format:
#   format.sh          rewrites in place the files that are not formatted
#   format.sh --check  changes nothing: names each file that is not formatted, and exits 1 if any
# The files are those git tracks under source, tools, tests, bench and fuzz; the one generated
# file among them is left as its generator writes it.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"

case "${1:-}" in
    "") verifier=false ;;
    --check) verifier=true ;;
    *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: format.sh [--check]" >&2; exit 2; }

bash "$racine/scripts/installer-dependances.sh" format
# Another version of clang-format lays out the same rules differently: the version is named.
clang_format=clang-format-14

cd "$racine"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 \
    || { echo "format.sh: $racine is not a git checkout: the files to format are those git tracks" >&2; exit 1; }
# The font's outline is written by tools/nom/tracer_nom.py, to be traced again, not edited.
mapfile -t fichiers < <(git ls-files -- source tools tests bench fuzz | grep -E '\.(cpp|h)$' \
                            | grep -vxF source/editor/CheminNom.cpp)

if ! $verifier; then
    printf '%s\0' "${fichiers[@]}" | xargs -0 -P "$(nproc)" -n 16 "$clang_format" -i
    exit 0
fi

# One clang-format a file, each naming its own file when it would change it: the names come out
# whole, where the warnings of processes run side by side would interleave.
mal="$(printf '%s\0' "${fichiers[@]}" \
           | xargs -0 -P "$(nproc)" -n 1 sh -c '"$0" --dry-run -Werror "$1" 2>/dev/null || echo "$1"' "$clang_format" \
           | sort)"
if [ -n "$mal" ]; then
    echo "$mal" | sed 's/$/: not formatted/' >&2
    echo "format.sh: $(echo "$mal" | wc -l) of ${#fichiers[@]} files not formatted: run bash scripts/format.sh" >&2
    exit 1
fi
