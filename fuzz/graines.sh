#!/usr/bin/env bash
# Writes the seed corpus into fuzz/graines/ (bash and printf only). Layout of an input: see
# reseau_fuzz.cpp (byte 0 = number of piece sizes, then the sizes, then the byte stream).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")"
rm -rf graines && mkdir graines

# Four little-endian bytes.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
# A frame: "MIRE" as a little-endian number, the payload's length, the payload.
trame() { le32 $((0x4D495245)); le32 ${#1}; printf '%s' "$1"; }
entier() { printf '\x00'; }               # the stream in one piece
morceaux() { printf '\x03\x00\x06\x02'; } # pieces of 1, 7 and 3 bytes, cycled

{ entier; trame '{"type":"regler","parametre":"plafond","brut":-1.5}'; } > graines/regler_brut
{ morceaux; trame '{"type":"regler","parametre":"douceur","valeur":0.25}'; } > graines/regler_valeur
{ entier; trame '{"type":"regler","parametre":"entree","brut":1e999,"valeur":-1e999}'; } > graines/regler_non_fini
{ morceaux; trame '{"type":"bonjour","id":"a1","plugin":"Orvane","role":"bus","version":"1.0.0","piste":"Basse","logiciel":"Ardour","parametres":[{"id":"plafond","nom":"Plafond","valeur":0.5,"brut":-1.0,"texte":"-1.0 dB","pas":0}]}'; } > graines/bonjour
{ entier; trame '{"type":"parametres","parametres":[{"id":"delta","valeur":1,"brut":true}]}'; } > graines/parametres
# A "bienvenue", an empty frame and a "piste" in one stream.
{ morceaux; trame '{"type":"bienvenue"}'; trame ''; trame '{"type":"piste","piste":"Voix \"lead\" [2]"}'; } > graines/trois_trames
{ entier; le32 $((0x4552494D)); le32 2; printf '{}'; } > graines/mauvais_magique
{ entier; le32 $((0x4D495245)); le32 $(((1 << 20) + 1)); printf '{}'; } > graines/trop_long
{ entier; trame "{\"type\":\"x\",\"a\":$(printf '[%.0s' {1..17})$(printf ']%.0s' {1..17})}"; } > graines/trop_profond
# Deep enough to overflow the parser's stack (8 MiB, sanitizers on) were the depth not limited.
printf '[%.0s' {1..32768} > graines/tres_profond
{ entier; trame $'{"type":"piste","piste":"\xc0\xaf\xff"}'; } > graines/utf8_invalide
# A minus before a string: the parser reads the characters after a minus as digits, whatever they are.
{ entier; trame '{"type":"bonjour","version":[-"99999999999999999999999999"]}'; } > graines/moins_avant_chaine
# No frame: the whole input read as one payload.
printf '{"type":"regler","parametre":"delta","brut":1}' > graines/sans_trame

# Faults the fuzzer found, kept as reproducers.
# JUCE's JSON parser overflows a signed 64-bit integer on a number with more than 18 integer digits.
printf '[9999999999999999999]' > graines/entier_hors_int64
# JUCE's number reader overflows a signed int on an exponent of ten digits or more.
printf '[1e9999999999]' > graines/exposant_hors_int
# The framework's UTF-8 check stops at a NUL; the invalid bytes after it decode as digits.
{ printf '[-\0'; printf '\xb2%.0s' {1..128}; printf '(\xe0,'; } > graines/nul_puis_invalide
