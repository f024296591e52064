#!/usr/bin/env bash
# Makes the README's picture of the sample effect's dialog (docs/dialog.png, or the file given)
# with the 64-bit build: the dialog over the sample image as a fresh user first sees it (the
# plug-in's settings are kept apart for the run), on a virtual display. The tests never write it.
#   bash tools/dialog-picture.sh [picture.png]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
picture="$(realpath -m "${1:-$top/docs/dialog.png}")"
bin="$top/build/x86_64/bin"
if [ ! -f "$bin/qelvdialogpicture.exe" ]; then
  echo "no $bin/qelvdialogpicture.exe: build first (bash tools/build-and-test.sh)" >&2
  exit 1
fi
cd "$bin"
# Unix paths reach the Windows program through Wine's drive Z:. The Wine server ends before the
# virtual display does, so that none of its programs reports a broken X connection.
export WINEPREFIX="$top/build/x86_64/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="
xvfb-run -a bash -c '"$0" "$@"; status=$?; wineserver -w 2>/dev/null; exit $status' \
  "$top/cmake/wine-run.sh" ./qelvdialogpicture.exe "Z:$top/examples/images/sample.png" "Z:$picture"
