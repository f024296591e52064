#!/usr/bin/env bash
# Sets up a machine (Debian packages), builds the 64-bit libraries, tests and benchmarks,
# builds the 32-bit libraries, and runs every test executable under Wine on a virtual display.
#   bash tools/build-and-test.sh            everything
#   SKIP_I686=1 bash tools/build-and-test.sh   without the 32-bit build
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="$(nproc 2>/dev/null || echo 2)"

packages=(cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 xvfb xauth googletest
          g++ pkg-config libfreetype-dev fonts-dejavu-core)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${packages[@]}"
}

configure_and_build() { # <folder> <toolchain> [cmake options...]
  local dir="$1" chain="$2"; shift 2
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$chain" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" -j "$jobs"
}

wine_loader() { # prints the Wine loader that cmake/wine-run.sh will use
  local w
  for w in wine wine-stable /usr/lib/wine/wine64; do
    if command -v "$w" >/dev/null 2>&1; then echo "$w"; return 0; fi
  done
  return 1
}

make_wine_prefix() { # <folder>
  local prefix="$top/$1/wineprefix"
  [ -f "$prefix/system.reg" ] && grep -q '"Managed"="N"' "$prefix/user.reg" 2>/dev/null && return 0
  mkdir -p "$top/$1"
  if ! wine_loader >/dev/null; then
    echo "no Wine loader found (looked for wine, wine-stable, /usr/lib/wine/wine64; install wine and wine64)" >&2
    exit 1
  fi
  echo "creating the Wine prefix $prefix"
  WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a "$top/cmake/wine-run.sh" wineboot --init >"$top/$1/wineboot.log" 2>&1 || true
  # Without a window manager Wine waits about 2 s whenever a managed window is hidden or destroyed;
  # unmanaged windows keep the window tests fast.
  WINEPREFIX="$prefix" WINEDEBUG=-all "$top/cmake/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /d N /f >>"$top/$1/wineboot.log" 2>&1 || true
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || WINEPREFIX="$prefix" wineserver-stable -w 2>/dev/null || true
  if [ ! -f "$prefix/system.reg" ]; then
    echo "making the Wine prefix $prefix failed; wineboot said:" >&2
    tail -n 20 "$top/$1/wineboot.log" >&2
    exit 1
  fi
}

install_packages
# The prefix comes first: the build itself runs programs under Wine (the shared data folder).
make_wine_prefix build/x86_64
configure_and_build build/x86_64 toolchain-x86_64.cmake
if [ -z "${SKIP_I686:-}" ]; then
  configure_and_build build/i686 toolchain-i686.cmake -DQELV_BUILD_TESTS=OFF -DQELV_BUILD_BENCHMARKS=OFF
fi
cd build/x86_64
xvfb-run -a ctest --output-on-failure -j "$jobs" "$@"
