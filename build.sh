#!/usr/bin/env bash
# Builds the add-on, build/windows/windows/Yawkeep.dll, its release zip in dist/, and the Linux
# build of the module with its tools. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
cmake --preset linux
cmake --build --preset linux
