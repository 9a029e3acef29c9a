#!/usr/bin/env bash
# Prints the decorated name of every host function that a DLL looks up by name rather than
# imports, one a line, sorted: the names of the host's annotation functions among the DLL's
# strings, which it hands GetProcAddress on the host's module.
#   host_lookups.sh DLL
set -euo pipefail
dll=$1
# Microsoft's decorated names of free functions: '?', the name, "@@" and the type's letters.
grep -aoE '\?oapi[A-Za-z]*Annotation[A-Za-z]*@@[A-Z0-9_@]+' "$dll" | sort -u || true
