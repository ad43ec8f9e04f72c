#!/usr/bin/env bash
# Configures and builds one build directory: construire.sh DIR [cmake options...]
set -euo pipefail
dossier="$1"; shift
cmake -S "$(dirname "$0")/.." -B "$dossier" "$@" >/dev/null
cmake --build "$dossier" -j"$(nproc)"
