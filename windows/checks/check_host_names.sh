#!/usr/bin/env bash
# The names under which Yawkeep.dll imports the host's functions must be the names that
# Microsoft's compiler gives the seam's declarations, since those are what Orbiter.exe exports.
# clang compiles the seam for Microsoft's target with the assembler labels switched off, so it
# derives every name itself; the names its object imports are compared with the DLL's imports
# from Orbiter.exe. With "lookups", the same for the functions that the DLL looks up by name in
# the host's module: lookup_names.cpp's names against the names among the DLL's strings.
# TARGET is Microsoft's target of the host: i686-pc-windows-msvc or x86_64-pc-windows-msvc.
#   check_host_names.sh CLANG TARGET NM OBJDUMP SOURCE_DIR DLL SCRATCH_DIR [imports|lookups]
set -euo pipefail
clang=$1 target=$2 nm=$3 objdump=$4 source=$5 dll=$6 scratch=$7 kind=${8:-imports}
mkdir -p "$scratch"
here=$(dirname "$0")
case $kind in
  imports) named=name_check verb=imported ;;
  lookups) named=lookup_names verb="looked up" ;;
  *) echo "unknown kind of names: $kind (imports or lookups)" >&2; exit 2 ;;
esac

"$clang" --target="$target" -std=c++17 -DYAWKEEP_NAME_CHECK -Werror \
  -I "$source/src" -c "$source/windows/dll/$named.cpp" -o "$scratch/$named.obj"
"$nm" "$scratch/$named.obj" | sed -nE 's/^ +U __imp_(.*)$/\1/p' | sort >"$scratch/expected"

if [ "$kind" = imports ]; then
  "$here/host_imports.sh" "$objdump" "$dll" >"$scratch/imported"
else
  "$here/host_lookups.sh" "$dll" >"$scratch/imported"
fi

if [ ! -s "$scratch/expected" ]; then
  echo "clang's object imports no host function: the name check compiled nothing to compare"
  exit 1
fi
if ! diff -u --label "named by clang from the seam" --label "$verb by $(basename "$dll")" \
  "$scratch/expected" "$scratch/imported"; then
  exit 1
fi
echo "$(wc -l <"$scratch/expected") host functions $verb under the host's names"
