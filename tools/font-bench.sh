#!/usr/bin/env bash
# Text drawing speed of the system's own fonts beside FreeType on the same glyphs, on the same
# machine: the two programs run one after the other RUNS times (default 5), and each figure is the
# best of its runs (every run is itself the best of five drawings), so that a busy moment of the
# machine spoils neither side. Needs a built tree: bash tools/build-and-test.sh first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/x86_64/bin"
runs="${RUNS:-5}"
text="$(mktemp)"
trap 'rm -f "$text"' EXIT
ours="" theirs=""
for ((i = 0; i < runs; ++i)); do
  ours+="$(cd "$bin" && WINEPREFIX="$bin/../wineprefix" "$top/cmake/wine-run.sh" ./font_bench.exe "Z:$text" | tr -d '\r')"$'\n'
  theirs+="$("$top/build/x86_64/tools/ft_bench" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$text" 12 48)"$'\n'
done
# The best glyphs per second of the lines whose first word is $1, at pixel size $2 and above.
best() { awk -v w="$1" -v s="$2" '$1 == w && $2 == s && $9 > b {b = $9} END {printf "%.0f", b}'; }
echo "best of $runs runs each:"
for size in 12 48; do
  a=$(echo "$ours" | best text "$size")
  b=$(echo "$theirs" | best FreeType "$size")
  awk -v a="$a" -v b="$b" -v s="$size" 'BEGIN {printf "at %d px: ours %.0f glyphs/s, FreeType %.0f glyphs/s, ours / FreeType = %.2f\n", s, a, b, a / b}'
done
echo "$ours" | grep -m1 memcpy || true
