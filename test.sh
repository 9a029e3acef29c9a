#!/usr/bin/env bash
# Builds and runs every test: the plain build, the sanitizer build, the fuzzer for about a minute
# with a fixed seed, and the Windows build with its checks of the DLL and its scenarios under
# Wine. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --workflow --preset linux
cmake --workflow --preset linux-sanitize
cmake --workflow --preset fuzz
scripts/fuzz.sh 60
cmake --workflow --preset windows
cmake --workflow --preset windows-x64
