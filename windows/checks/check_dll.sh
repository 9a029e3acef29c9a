#!/usr/bin/env bash
# What the host sees of Yawkeep.dll before it calls anything: the file format, the exported
# callbacks, and the DLLs it needs at run time.
#   check_dll.sh format|exports|dependencies OBJDUMP DLL FILE_FORMAT
# FILE_FORMAT is objdump's name for the host's kind of image: pei-i386 for the 32-bit host,
# pei-x86-64 for the 64-bit one.
set -euo pipefail
what=$1 objdump=$2 dll=$3 file_format=$4
headers=$("$objdump" -p "$dll")

# Every line of the first list that the second lacks, and the reverse, as a diff; silent when
# the two agree.
differ() {
  diff -u --label "$1" --label "$(basename "$dll")" <(sort <<<"$2") <(sort <<<"$3")
}

case $what in
  format)
    # A DLL for the host's processor, in its optional header's format: the only kind the host
    # can load.
    case $file_format in
      pei-i386) magic='010b\s+\(PE32\)' ;;
      pei-x86-64) magic='020b\s+\(PE32\+\)' ;;
      *) echo "unknown file format: $file_format"; exit 2 ;;
    esac
    grep -q "file format $file_format\$" <<<"$headers" || { echo "not $file_format"; exit 1; }
    grep -qE "^Magic\s+$magic\$" <<<"$headers" ||
      { echo "not the optional header of $file_format"; exit 1; }
    grep -qE '^\s+DLL$' <<<"$headers" || { echo "not marked as a DLL"; exit 1; }
    ;;
  exports)
    # Exactly the four callbacks, undecorated.
    exported=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
                    names && /^$/ { names = 0 }
                    names { sub(/^\t\[ *[0-9]+\] /, ""); print }' <<<"$headers")
    callbacks=$'InitModule\nopcCloseRenderViewport\nopcFocusChanged\nopcPreStep'
    differ "the host's callbacks" "$callbacks" "$exported"
    ;;
  dependencies)
    # The system DLLs that every Windows has, and the host. No compiler run-time DLL: libgcc and
    # libstdc++ are linked in, and winpthread is not used at all.
    needed=$(sed -nE 's/^\tDLL Name: (.*)$/\1/p' <<<"$headers" | tr '[:upper:]' '[:lower:]')
    unexpected=$(grep -vxE 'kernel32\.dll|user32\.dll|msvcrt\.dll|orbiter\.exe' <<<"$needed" || true)
    if [ -n "$unexpected" ]; then
      echo "needs DLLs that the host's machine may not have:"; echo "$unexpected"; exit 1
    fi
    grep -qx 'orbiter.exe' <<<"$needed" || { echo "imports nothing from Orbiter.exe"; exit 1; }
    ;;
  *)
    echo "unknown check: $what"; exit 2
    ;;
esac
