#!/usr/bin/env bash
# Builds the add-on for both builds of the simulator, build/windows/windows/Yawkeep.dll (x86) and
# build/windows-x64/windows/Yawkeep.dll (x64), their release zips in dist/, and the Linux build
# of the module with its tools. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset windows
cmake --build --preset windows
cmake --preset windows-x64
cmake --build --preset windows-x64
cmake --preset linux
cmake --build --preset linux
