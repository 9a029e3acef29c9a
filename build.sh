#!/usr/bin/env bash
# Builds the add-on. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux
