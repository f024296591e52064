#!/bin/sh
# Runs a Windows program under Wine with the build folder's own prefix.
# WINEPREFIX may be set by the caller; otherwise the prefix lies beside the program's bin folder.
if [ -z "$WINEPREFIX" ]; then
  WINEPREFIX="$(cd "$(dirname "$1")/.." && pwd)/wineprefix"
  export WINEPREFIX
fi
export WINEDEBUG="${WINEDEBUG:--all}"
for w in wine wine-stable /usr/lib/wine/wine64; do
  if command -v "$w" >/dev/null 2>&1; then exec "$w" "$@"; fi
done
echo "wine-run.sh: no Wine loader found" >&2
exit 127
