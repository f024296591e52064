#!/usr/bin/env bash
# Text drawing speed of the system's own fonts beside FreeType on the same glyphs, run one after
# the other on the same machine. Needs a built tree: bash tools/build-and-test.sh first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/x86_64/bin"
text="$(mktemp)"
trap 'rm -f "$text"' EXIT
ours=$(cd "$bin" && WINEPREFIX="$bin/../wineprefix" "$top/cmake/wine-run.sh" ./font_bench.exe "Z:$text" | tr -d '\r')
echo "$ours"
theirs=$("$top/build/x86_64/tools/ft_bench" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$text" 12 48)
echo "$theirs"
for size in 12 48; do
  a=$(echo "$ours" | awk -v s="$size" '$1=="text" && $2==s {print $9}')
  b=$(echo "$theirs" | awk -v s="$size" '$2==s {print $9}')
  awk -v a="$a" -v b="$b" -v s="$size" 'BEGIN {printf "at %d px: ours / FreeType = %.2f\n", s, a / b}'
done
