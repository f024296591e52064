#!/usr/bin/env bash
# Sets up a machine (Debian packages), builds the 64-bit and the 32-bit libraries with their tests,
# and runs every test program of both under Wine on a virtual display.
#   bash tools/build-and-test.sh                everything
#   SKIP_I686=1 bash tools/build-and-test.sh    the 64-bit build alone
#   QELV_JOBS=4 bash tools/build-and-test.sh    at most 4 compilers and test programs at a time
#                                               (default: one per processor)
# Further arguments go to ctest (for example -R qelcorvix_tests).
# It changes the machine for good: the packages it installs, Debian's i386 architecture for Wine's
# 32-bit half and, on a kernel that runs no 32-bit programs, the package source
# /etc/apt/sources.list.d/qelv-backports.list (only where the emulator must come from the
# backports) and the binfmt_misc entry qemu-i386 (until the next restart). It removes none of them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="${QELV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
case "$jobs" in ''|*[!0-9]*|0) echo "QELV_JOBS must be a whole number of 1 or more (it is \"$jobs\")" >&2; exit 2 ;; esac

packages=(cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 xvfb xauth googletest
          g++ pkg-config libfreetype-dev fonts-dejavu-core)
# Wine's 32-bit half runs the 32-bit tests. It must be there before the prefix is made: a prefix made
# without it serves 64-bit programs only.
[ -n "${SKIP_I686:-}" ] || packages+=(wine32:i386)

need_root() { # <what for>
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1 (run as root to let this script do it)" >&2
    exit 1
  fi
}

install_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  need_root "missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${SKIP_I686:-}" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
}

# Wine's 32-bit loader is a 32-bit Linux program. Some kernels (virtual machines among them) run
# no 32-bit code; there the processor emulator runs it, registered for 32-bit programs.
runs_32bit_programs() {
  /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The emulator's releases before 8 walk a page table for every page of the address space that Wine
# reserves: a 32-bit program then needs about a minute to start instead of a fraction of a second.
# Where the distribution's release is older, its backports give a newer one.
install_emulator() {
  export DEBIAN_FRONTEND=noninteractive
  local candidate codename
  candidate=$(apt-cache policy qemu-user-static 2>/dev/null | awk '/Candidate:/ {print $2}' | sed -E 's/^[0-9]+://; s/[^0-9].*//')
  codename=$(. /etc/os-release 2>/dev/null; echo "${VERSION_CODENAME:-}")
  if [ "${candidate:-0}" -lt 8 ] && [ -n "$codename" ]; then
    echo "deb http://deb.debian.org/debian $codename-backports main" >/etc/apt/sources.list.d/qelv-backports.list
    apt-get update
    apt-get install -y --no-install-recommends -t "$codename-backports" qemu-user-static && return 0
    echo "no newer emulator in $codename-backports: the 32-bit tests will be slow" >&2
  fi
  apt-get install -y --no-install-recommends qemu-user-static
}

enable_32bit_programs() {
  runs_32bit_programs && return 0
  echo "this kernel does not run 32-bit programs: registering the processor emulator for them"
  need_root "32-bit programs need qemu-user-static and a binfmt_misc entry"
  command -v qemu-i386-static >/dev/null 2>&1 || install_emulator
  local misc=/proc/sys/fs/binfmt_misc
  [ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc"
  # An entry that holds an emulator since replaced (the flag F opens it once) makes way for a new one.
  [ -e "$misc/qemu-i386" ] && echo -1 >"$misc/qemu-i386"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    >"$misc/register"
  if ! runs_32bit_programs; then
    echo "32-bit programs still do not run; the 32-bit tests cannot run on this machine" >&2
    exit 1
  fi
}

configure_and_build() { # <folder> <toolchain> [cmake options...]
  local dir="$1" chain="$2"; shift 2
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$chain" -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$dir" -j "$jobs"
}

wine_server() { # [arguments]: the Wine server of the prefix in WINEPREFIX
  wineserver "$@" 2>/dev/null || wineserver-stable "$@" 2>/dev/null || true
}

# Whether the key of a registry file (as the file spells it) holds the value line.
reg_file_has() { # <file> <key> <value line>
  KEY="[$2]" VALUE="$3" awk 'index($0, ENVIRON["KEY"]) == 1 { inside = 1; next }
    inside && $0 == "" { inside = 0 }
    inside && $0 == ENVIRON["VALUE"] { found = 1 }
    END { exit !found }' "$1" 2>/dev/null
}

# Wine's debugger keys of the 64-bit and the 32-bit programs.
debugger_keys=('Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
               'Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug')

prefix_is_made() { # <prefix>
  local prefix="$1"
  [ -f "$prefix/system.reg" ] || return 1
  # A prefix for the 32-bit tests needs its 32-bit system folder.
  [ -n "${SKIP_I686:-}" ] || [ -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]
}

prefix_is_ready() { # <prefix>
  local prefix="$1" key
  prefix_is_made "$prefix" || return 1
  reg_file_has "$prefix/user.reg" 'Software\\Wine\\X11 Driver' '"Managed"="N"' || return 1
  for key in "${debugger_keys[@]}"; do
    reg_file_has "$prefix/system.reg" "${key//\\/\\\\}" '"Debugger"=""' || return 1
    reg_file_has "$prefix/system.reg" "${key//\\/\\\\}" '"Auto"="1"' || return 1
  done
}

prefix_reg_add() { # <folder> <key> <value> <data>
  WINEPREFIX="$top/$1/wineprefix" WINEDEBUG=-all "$top/cmake/wine-run.sh" reg add "$2" /v "$3" /d "$4" /f \
    >>"$top/$1/wineboot.log" 2>&1 || true
}

set_prefix_settings() { # <folder>
  local key
  # Without a window manager Wine waits about 2 s whenever a managed window is hidden or destroyed;
  # unmanaged windows keep the window tests fast.
  prefix_reg_add "$1" 'HKCU\Software\Wine\X11 Driver' Managed N
  # A test program that crashes ends at once with the address of the fault, instead of waiting for
  # a debugger until its time limit.
  for key in "${debugger_keys[@]}"; do
    prefix_reg_add "$1" "HKLM\\$key" Debugger ''
    prefix_reg_add "$1" "HKLM\\$key" Auto 1
  done
}

make_wine_prefix() { # <folder>: one prefix serves the 64-bit and the 32-bit programs
  local prefix="$top/$1/wineprefix"
  prefix_is_ready "$prefix" && return 0
  mkdir -p "$top/$1"
  if ! prefix_is_made "$prefix"; then
    rm -rf "$prefix"
    echo "creating the Wine prefix $prefix"
    WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      xvfb-run -a "$top/cmake/wine-run.sh" wineboot --init >"$top/$1/wineboot.log" 2>&1 || true
  fi
  set_prefix_settings "$1"
  WINEPREFIX="$prefix" wine_server -w
  if ! prefix_is_ready "$prefix"; then
    echo "making the Wine prefix $prefix failed; wineboot said:" >&2
    tail -n 20 "$top/$1/wineboot.log" >&2
    exit 1
  fi
}

install_packages
[ -n "${SKIP_I686:-}" ] || enable_32bit_programs
# The prefix comes first: the build itself runs programs under Wine (the shared data folder).
make_wine_prefix build/x86_64
configure_and_build build/x86_64 toolchain-x86_64.cmake
if [ -z "${SKIP_I686:-}" ]; then
  # The data files are the same bytes for both: the 64-bit data program writes them for the 32-bit
  # build too, quickly where 32-bit programs run through the emulator.
  configure_and_build build/i686 toolchain-i686.cmake -DQELV_BUILD_TESTS=ON -DQELV_BUILD_BENCHMARKS=OFF \
    -DQELV_BUILD_DATA=ON \
    -DQELV_DATA_TOOL="$top/build/x86_64/bin/resgen.exe"
  ln -sfn ../x86_64/wineprefix build/i686/wineprefix
fi

bash tools/run-tests.sh "$@"
