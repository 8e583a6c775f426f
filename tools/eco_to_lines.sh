#!/bin/sh
# eco_to_lines.sh PGN_EXTRACT ECO_PGN OUT
# Turns the ECO opening classification file shipped with pgn-extract into the
# game-line format of the engine's book builder: one opening per line, SAN
# moves separated by single blanks, no move numbers, results or check signs.
set -eu
tool=$1
eco=$2
out=$3
tmp="$out.tmp"
"$tool" -s --notags --nomovenumbers --noresults -C -N -V -w 100000 -o "$tmp" "$eco"
# The builder matches moves as the engine writes them: without "+" or "#".
sed -e 's/[+#]//g' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' "$tmp" | grep -v '^$' > "$out"
rm -f "$tmp"
