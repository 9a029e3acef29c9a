#!/usr/bin/env bash
# Builds the add-on for both builds of the simulator, build/windows/windows/Yawkeep.dll (x86) and
# build/windows-x64/windows/Yawkeep.dll (x64), their release zips in dist/, and the Linux build
# of the module with its tools. Installs what is missing first.
#
# One build at a time in a checkout: the build trees, their package's stage folders among them,
# are shared, so a second ./build.sh (or ./test.sh) while one runs is refused with the status 2
# (build/checkout.lock, held by the script itself and given up however it ends).
set -euo pipefail
cd "$(dirname "$0")"
usage() {
  cat <<'USAGE'
usage: ./build.sh [--help]
Builds Yawkeep.dll for the 32-bit and the 64-bit simulator (build/windows and
build/windows-x64), both release zips in dist/, and the Linux build with its tools
(build/linux), installing what is missing first. It takes no arguments.
USAGE
}
if [ $# -gt 0 ]; then
  if [ "$*" = --help ]; then
    usage || {
      echo "build.sh: cannot write to standard output" >&2
      exit 1
    }
    exit 0
  fi
  echo "build.sh: it takes no arguments, not '$*'" >&2
  usage >&2
  exit 2
fi
# shellcheck source=scripts/checkout_lock.sh
source scripts/checkout_lock.sh
take_checkout_lock build.sh
# Every command runs without the lock's descriptor, so that nothing it leaves running (a Wine
# server, say) holds the lock past the script.
run() {
  "$@" {checkout_lock}>&-
}
run scripts/install-deps.sh
run cmake --preset windows
run cmake --build --preset windows
run cmake --preset windows-x64
run cmake --build --preset windows-x64
run cmake --preset linux
run cmake --build --preset linux
