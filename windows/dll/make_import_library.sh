#!/usr/bin/env bash
# The import library for Orbiter.exe, made from the names under which the module refers to the
# host's functions: the undefined symbols of an object that calls each of them, compiled by
# the build's own compiler from the seam, so that the seam alone says which names apply.
#   make_import_library.sh NM DLLTOOL OBJECT DEF LIBRARY
set -euo pipefail
nm=$1 dlltool=$2 object=$3 def=$4 library=$5

# Microsoft's decorated names all begin with '?'; the object's other undefined symbols are the
# compiler's own.
names=$("$nm" "$object" | sed -nE 's/^ +U (\?.*)$/\1/p' | sort)
if [ -z "$names" ]; then
  echo "$object refers to no decorated host function: no names for Orbiter.exe" >&2
  exit 1
fi
{
  echo "; The host functions that Yawkeep.dll imports from Orbiter.exe, as seam.h names them."
  echo 'LIBRARY "Orbiter.exe"'
  echo "EXPORTS"
  sed 's/^/  /' <<<"$names"
} >"$def"
"$dlltool" --input-def "$def" --dllname Orbiter.exe --output-lib "$library"
