#!/usr/bin/env bash
# Builds and runs every test: the plain build and the sanitizer build, then the fuzzer for about
# a minute with a fixed seed. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --workflow --preset linux
cmake --workflow --preset linux-sanitize
cmake --workflow --preset fuzz
scripts/fuzz.sh 60
