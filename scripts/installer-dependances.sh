#!/usr/bin/env bash
# Installs the Debian packages one job needs (run as root on Debian bookworm):
#   installer-dependances.sh JOB
# JOB is construction (the plug-ins and programs, what installing them needs), tests, bench,
# paquet (the Debian package), essai-paquet (trying it), fuzz, format, or ci (all that CI runs).
# The lists are in scripts/paquets-debian.sh.
set -euo pipefail
source "$(dirname "$0")/paquets-debian.sh"

if [ $# -ne 1 ] || ! liste="$(paquets_du_travail "$1")"; then
    echo "usage: installer-dependances.sh JOB (one of: $travaux_debian)" >&2
    exit 2
fi
mapfile -t paquets <<< "$liste"
installer_manquants "${paquets[@]}"

# Hosts may run with a comma as decimal separator: the tests read and write numbers under one.
if [[ " ${paquets[*]} " == *" locales "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    locale-gen >/dev/null
fi
