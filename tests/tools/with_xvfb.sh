#!/bin/bash
# Runs a command on a display of its own, as the live programs run: a fresh Xvfb screen of 1280 x 1024 on a
# free display number, the Qt programs on the xcb platform; the server ends with the command.
set -u
exec 3>&1
display_file=$(mktemp)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$display_file" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$display_file"' EXIT
# The server writes its display number once it accepts clients.
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  kill -0 $server 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb gave no display" >&2; exit 1; }
DISPLAY=":$(head -1 "$display_file")" QT_QPA_PLATFORM=xcb "$@"
