#!/usr/bin/env bash
# Every function that Yawkeep.dll imports from Orbiter.exe must be one that the host exports:
# each imported name, undecorated by llvm-undname, must equal a line of the host's export list
# as Microsoft's undname prints it. With "lookups", the same for every function that the DLL
# looks up by name in the host's module.
#   check_host_exports.sh UNDNAME OBJDUMP EXPORT_LIST DLL [imports|lookups]
set -euo pipefail
undname=$1 objdump=$2 exports=$3 dll=$4 kind=${5:-imports}
here=$(dirname "$0")

# llvm-undname puts a space after each comma of a parameter list and before a trailing const,
# where Microsoft's undname puts none ("(enum THGROUP_TYPE, double) const" against
# "(enum THGROUP_TYPE,double)const"); the tokens are the same. So both sides are compared with
# every space dropped that does not stand between two letters, digits or underscores: for
# declarations like these, that form differs exactly when the tokens do.
tokens() {
  sed -E ':again
          s/([A-Za-z0-9_]) +([A-Za-z0-9_])/\1\n\2/g
          t again
          s/ +//g
          s/\n/ /g'
}

case $kind in
  imports) verb=imported; mapfile -t imported < <("$here/host_imports.sh" "$objdump" "$dll") ;;
  lookups) verb="looked up"; mapfile -t imported < <("$here/host_lookups.sh" "$dll") ;;
  *) echo "unknown kind of names: $kind (imports or lookups)" >&2; exit 2 ;;
esac
if [ ${#imported[@]} -eq 0 ]; then
  echo "$(basename "$dll") has nothing $verb from Orbiter.exe"
  exit 1
fi
exported=$(grep -v -e '^#' -e '^[[:space:]]*$' "$exports" | tokens)

status=0
for name in "${imported[@]}"; do
  # llvm-undname prints the decorated name, then its undecoration; a name it cannot undecorate
  # (one without C++ decoration, for instance) leaves the second line empty.
  undecorated=$("$undname" "$name" 2>/dev/null | sed -n 2p || true)
  if [ -z "$undecorated" ] || ! grep -qxF -- "$(tokens <<<"$undecorated")" <<<"$exported"; then
    echo "$verb from Orbiter.exe, but not among the host's exports:"
    echo "  $name"
    echo "  ${undecorated:-(llvm-undname cannot undecorate it)}"
    status=1
  fi
done
[ $status -eq 0 ] && echo "${#imported[@]} functions $verb, each one the host exports"
exit $status
