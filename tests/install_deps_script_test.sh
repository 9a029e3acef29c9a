#!/usr/bin/env bash
# scripts/install-deps.sh prints its usage with --help and refuses any other argument with the
# status 2 before it asks for or installs anything; without arguments it installs what is
# missing, and nothing when all is there. Run on the script itself, with stand-ins of dpkg-query
# (FAKE_MISSING names a package that is not installed), dpkg, id, sudo and apt-get that record
# their calls.
# Usage: install_deps_script_test.sh INSTALL_DEPS_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$FAKE_LOG"
package=${!#}
if [ "$package" = "${FAKE_MISSING-}" ]; then
  printf 'unknown ok not-installed'
else
  printf 'install ok installed'
fi
FAKE
cat >"$work/bin/dpkg" <<'FAKE'
#!/usr/bin/env bash
echo "dpkg $*" >>"$FAKE_LOG"
[ "$*" = --print-foreign-architectures ] && echo i386
exit 0
FAKE
printf '#!/usr/bin/env bash\necho 0\n' >"$work/bin/id"
for program in apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$FAKE_LOG"\n' "$program" >"$work/bin/$program"
done
chmod +x "$work/bin/"*
log=$work/log
export FAKE_LOG=$log PATH="$work/bin:$PATH"

# run [ARGUMENTS...]: the script, with a fresh log of the calls.
run() {
  : >"$log"
  "$script" "$@" >"$work/out" 2>&1
}

run --help
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: scripts/install-deps.sh \[--help\]" "$work/out" ||
  fail "--help: exited with $status: $(cat "$work/out")"
[ ! -s "$log" ] || fail "--help went on: $(cat "$log")"
# A full device of its own (root alone can make one) as standard output: the failed write is an
# error.
if [ "$(id -u)" -eq 0 ] && mknod "$work/full" c 1 7 2>/dev/null; then
  "$script" --help >"$work/full" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && grep -qF "install-deps.sh: cannot write to standard output" "$work/err" ||
    fail "--help to a full device: exited with $status: $(cat "$work/err")"
fi
for arguments in "bogus" "--help --help" "-y" "--"; do
  # shellcheck disable=SC2086
  FAKE_MISSING=cmake run $arguments
  status=$?
  [ "$status" -eq 2 ] && grep -qF "install-deps.sh: it takes no arguments, not '$arguments'" "$work/out" ||
    fail "'$arguments': exited with $status: $(cat "$work/out")"
  [ ! -s "$log" ] || fail "'$arguments' went on: $(cat "$log")"
done

run
status=$?
[ "$status" -eq 0 ] && grep -q "^dpkg-query .* cmake$" "$log" && ! grep -q "^apt-get" "$log" ||
  fail "with every package there: exited with $status: $(cat "$log")"
FAKE_MISSING=sox run
status=$?
[ "$status" -eq 0 ] && grep -qx "apt-get update -q" "$log" &&
  grep -qx "apt-get install -y -q --no-install-recommends sox" "$log" ||
  fail "with sox missing: exited with $status: $(cat "$log")"

finish
