#!/bin/sh
# Runs a Windows program under Wine with the build folder's own prefix.
# WINEPREFIX may be set by the caller; otherwise the prefix lies beside the program's bin folder.
# A 64-bit program goes straight to the 64-bit loader: where Wine's 32-bit half is installed, the
# generic "wine" starts the 32-bit loader first, which fails on a kernel that runs no 32-bit code.
if [ -z "$WINEPREFIX" ]; then
  WINEPREFIX="$(cd "$(dirname "$1")/.." && pwd)/wineprefix"
  export WINEPREFIX
fi
export WINEDEBUG="${WINEDEBUG:--all}"

# Prints "64" for an x86_64 PE image, "32" for any other file that exists, nothing otherwise.
pe_bits() {
  [ -f "$1" ] || return 0
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$off" ] || { echo 32; return 0; }
  machine=$(od -An -tx2 -j$((off + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  if [ "$machine" = "8664" ]; then echo 64; else echo 32; fi
}

case "$1" in
  wineboot|reg|regedit|wineserver) bits=64 ;; # the prefix's own tools: the 64-bit side serves both
  *) bits=$(pe_bits "$1") ;;
esac
if [ "$bits" = "64" ]; then
  for w in wine64 /usr/lib/wine/wine64 wine64-stable; do
    if command -v "$w" >/dev/null 2>&1; then exec "$w" "$@"; fi
  done
fi
for w in wine wine-stable /usr/lib/wine/wine64; do
  if command -v "$w" >/dev/null 2>&1; then exec "$w" "$@"; fi
done
echo "wine-run.sh: no Wine loader found" >&2
exit 127
