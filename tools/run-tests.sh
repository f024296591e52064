#!/usr/bin/env bash
# Runs the tests of the builds that exist (build/x86_64, build/i686) under one virtual display, one
# build after the other: they share its pointer and focus. Arguments go to ctest.
#   bash tools/run-tests.sh                  every test program of both builds
#   bash tools/run-tests.sh -R uicore_tests  one program, in both builds
# QELV_JOBS sets how many test programs run at a time (default: one per processor).
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QELV_JOBS:-$(nproc 2>/dev/null || echo 2)}"

if [ -z "${QELV_UNDER_DISPLAY:-}" ]; then
  export QELV_UNDER_DISPLAY=1 WINEPREFIX="$top/build/x86_64/wineprefix"
  exec xvfb-run -a bash "$0" "$@"
fi

status=0
for build in x86_64 i686; do
  [ -f "$top/build/$build/CTestTestfile.cmake" ] || continue
  echo "== tests of the $build build"
  (cd "$top/build/$build" && ctest --output-on-failure -j "$jobs" "$@") || status=1
done
# The Wine server ends before the virtual display does, so that no program of it reports a broken
# X connection.
wineserver -w 2>/dev/null || wineserver-stable -w 2>/dev/null || true
exit $status
