#!/usr/bin/env bash
# Yawkeep.dll carries a version resource, so that the file's properties say what it is: the
# project's version, in numbers and in text, the product, a description and a copyright.
#   check_version.sh WINDRES DLL VERSION
set -euo pipefail
windres=$1 dll=$2 version=$3
resource=$("$windres" -i "$dll" -O rc)
IFS=. read -r major minor patch <<<"$version"
status=0
expect() {
  grep -qE "$1" <<<"$resource" || { echo "the version resource lacks $2"; status=1; }
}
expect "^ FILEVERSION $major, $minor, $patch, 0\$" "file version $major.$minor.$patch.0"
expect "^ PRODUCTVERSION $major, $minor, $patch, 0\$" "product version $major.$minor.$patch.0"
expect "VALUE \"FileVersion\", \"${version//./\\.}\"" "the text \"$version\" as FileVersion"
expect "VALUE \"ProductVersion\", \"${version//./\\.}\"" "the text \"$version\" as ProductVersion"
expect 'VALUE "ProductName", "Yawkeep"' "the product name"
expect 'VALUE "OriginalFilename", "Yawkeep\.dll"' "the file name"
expect 'VALUE "FileDescription", "[^"]+"' "a description"
expect 'VALUE "LegalCopyright", "[^"]+"' "a copyright"
[ $status -eq 0 ] || { echo "found:"; echo "$resource"; }
exit $status
