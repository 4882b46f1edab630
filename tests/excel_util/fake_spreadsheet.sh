#!/bin/sh
# Stand-in for the spreadsheet program in the tests of ZarvoExcelUtil. Its first argument is a record
# file: the arguments after it are written there, each ended by a NUL byte, and a copy of the transfer file
# as it was found is put beside it as "<record>.xfer". The record appears whole or not at all.
record=$1
shift
: > "$record.part"
for argument in "$@"; do
    printf '%s\000' "$argument" >> "$record.part"
done
transfer="${TMPDIR:-/tmp}/ZarvoExcelXfer.txt"
if [ -f "$transfer" ]; then
    cp "$transfer" "$record.xfer"
fi
mv "$record.part" "$record"
