# shellcheck shell=bash
# One ./build.sh or ./test.sh at a time in a checkout: both build the same trees, whose package
# stage folders each build lays out afresh, so two at once break each other. Sourced by both.
#
# take_checkout_lock SCRIPT: the calling script holds build/checkout.lock from here until it
# ends, however it ends (the lock goes with the last descriptor of it, which the script keeps in
# $checkout_lock: run each command with {checkout_lock}>&-, so that nothing it leaves running
# keeps the lock), or, when another script holds it, is refused with the status 2.
take_checkout_lock() {
  mkdir -p build
  exec {checkout_lock}>>build/checkout.lock
  if ! flock -n "$checkout_lock"; then
    echo "$1: another ./build.sh or ./test.sh is running in this checkout;" \
      "run it again when that one has ended" >&2
    exit 2
  fi
}
