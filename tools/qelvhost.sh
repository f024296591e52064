#!/usr/bin/env bash
# Runs the test host (the image editor of the main job) of the 64-bit build. Paths are taken from
# the folder the command is given in. Without --dialog it runs on a virtual display of its own; with
# --dialog it opens its windows on the desktop's display.
#   bash tools/qelvhost.sh <input image> <output image> [options of qelvhost.exe]
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/x86_64/bin"
if [ ! -f "$bin/qelvhost.exe" ]; then
  echo "no $bin/qelvhost.exe: build first (bash tools/build-and-test.sh)" >&2
  exit 1
fi
export WINEPREFIX="${WINEPREFIX:-$top/build/x86_64/wineprefix}" WINEDLLOVERRIDES="mscoree,mshtml="

dialog=0
for arg in "$@"; do [ "$arg" = "--dialog" ] && dialog=1; done
if [ $dialog -eq 1 ] && [ -n "${DISPLAY:-}" ]; then
  exec "$top/cmake/wine-run.sh" "$bin/qelvhost.exe" "$@"
fi
# The Wine server ends before the virtual display does, so that none of its programs reports a
# broken X connection.
xvfb-run -a bash -c '"$0" "$@"; status=$?; wineserver -w 2>/dev/null; exit $status' \
  "$top/cmake/wine-run.sh" "$bin/qelvhost.exe" "$@"
