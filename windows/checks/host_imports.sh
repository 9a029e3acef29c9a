#!/usr/bin/env bash
# Prints the decorated name of every function that a DLL imports from Orbiter.exe, one a line,
# sorted.
#   host_imports.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2
# objdump lists each imported DLL after a "DLL Name:" line, then one "hint name" line for each
# function, up to an empty line.
"$objdump" -p "$dll" | awk '
  /^\tDLL Name: / { dll = tolower($3); next }
  /^$/ { dll = "" }
  dll == "orbiter.exe" && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }
' | sort
