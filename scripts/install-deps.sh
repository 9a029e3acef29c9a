#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, where they are missing, as
# root or with sudo. It takes no arguments: --help prints the usage, anything else is refused
# with the status 2 before anything is installed.
set -euo pipefail
usage() {
  cat <<'USAGE'
usage: scripts/install-deps.sh [--help]
Installs the Debian 12 packages that Yawkeep's build and tests need, where they are missing
(with sudo when not run as root). It takes no arguments.
USAGE
}
if [ $# -gt 0 ]; then
  if [ "$*" = --help ]; then
    usage || {
      echo "install-deps.sh: cannot write to standard output" >&2
      exit 1
    }
    exit 0
  fi
  echo "install-deps.sh: it takes no arguments, not '$*'" >&2
  usage >&2
  exit 2
fi

packages=(
  cmake ninja-build g++ libgtest-dev binutils
  sox python3
  # The package's dates come from the last commit's time (packaging/source_date.py).
  git
  # The voices' speech engines and voices, and the speech recognizer that the package test
  # hears them with.
  flite festival festvox-kallpc16k festvox-kdlpc16k pocketsphinx pocketsphinx-en-us
  # The Windows builds: the cross compilers with the win32 thread model, which needs no
  # winpthread; clang for the check of the host's decorated names; 32-bit and 64-bit Wine to run
  # the DLLs.
  g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 clang wine wine32:i386
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine64
  # The stand-in Orbiter.exe, built by clang for Microsoft's ABI: lld-link, llvm-dlltool; and
  # llvm-undname, for the check of the imports against the host's export list.
  lld llvm
  libcli11-dev libfmt-dev libbenchmark-dev libxml2-dev libxml2-utils
  clang-14 libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# 32-bit Wine comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
