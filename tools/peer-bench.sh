#!/usr/bin/env bash
# The compositing, saturating-add and bilinear-shrink benchmarks beside the peer library pixman
# on the same machine: ours under Wine (mmx_bench, blend_bench, image_bench), the peer built
# natively from the distribution's package (Debian: libpixman-1-dev, g++, pkg-config), each
# figure beside a memcpy of the same bytes in the same run. The peer is a baseline only; nothing
# of the system uses it. Needs a built tree: bash tools/build-and-test.sh first.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bin="$top/build/x86_64/bin"
if ! pkg-config --exists pixman-1; then
  echo "pkg-config does not know pixman-1 (Debian: libpixman-1-dev)" >&2
  exit 1
fi
peer="$(mktemp)"
trap 'rm -f "$peer"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -Werror "$top/tools/peerbench/pixman_bench.cpp" -o "$peer" $(pkg-config --cflags --libs pixman-1)
"$peer"
for bench in mmx_bench blend_bench image_bench; do
  (cd "$bin" && WINEPREFIX="$bin/../wineprefix" "$top/cmake/wine-run.sh" "./$bench.exe" | tr -d '\r')
done
