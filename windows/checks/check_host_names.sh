#!/usr/bin/env bash
# The names under which Yawkeep.dll imports the host's functions must be the names that
# Microsoft's compiler gives the seam's declarations, since those are what Orbiter.exe exports.
# clang compiles the seam for Microsoft's target with the assembler labels switched off, so it
# derives every name itself; the names its object imports are compared with the DLL's imports
# from Orbiter.exe.
# TARGET is Microsoft's target of the host: i686-pc-windows-msvc or x86_64-pc-windows-msvc.
#   check_host_names.sh CLANG TARGET NM OBJDUMP SOURCE_DIR DLL SCRATCH_DIR
set -euo pipefail
clang=$1 target=$2 nm=$3 objdump=$4 source=$5 dll=$6 scratch=$7
mkdir -p "$scratch"

"$clang" --target="$target" -std=c++17 -DYAWKEEP_NAME_CHECK -Werror \
  -I "$source/src" -c "$source/windows/dll/name_check.cpp" -o "$scratch/name_check.obj"
"$nm" "$scratch/name_check.obj" | sed -nE 's/^ +U __imp_(.*)$/\1/p' | sort >"$scratch/expected"

"$(dirname "$0")/host_imports.sh" "$objdump" "$dll" >"$scratch/imported"

if [ ! -s "$scratch/expected" ]; then
  echo "clang's object imports no host function: the name check compiled nothing to compare"
  exit 1
fi
if ! diff -u --label "named by clang from the seam" --label "imported by $(basename "$dll")" \
  "$scratch/expected" "$scratch/imported"; then
  exit 1
fi
echo "$(wc -l <"$scratch/expected") host functions imported under the host's names"
