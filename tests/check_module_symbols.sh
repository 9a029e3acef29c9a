#!/usr/bin/env bash
# The module library must define the four callbacks and leave every host and Windows function
# undefined, so that whatever links it decides who answers them.
set -euo pipefail
nm=$1
library=$2
# One line a symbol: its type letter, then its demangled name.
symbols=$("$nm" -C "$library" | sed -E 's/^[0-9a-f]* *//')
status=0
for callback in InitModule opcPreStep opcCloseRenderViewport opcFocusChanged; do
  if ! grep -qxF "T $callback" <<<"$symbols"; then
    echo "callback not defined: $callback"; status=1
  fi
done
for seam in 'oapiGetFocusObject()' 'oapiGetVesselInterface(void*)' 'VESSEL::GetSlipAngle() const' \
            'VESSEL::SetThrusterGroupLevel(THGROUP_TYPE, double) const' \
            'VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE, double) const' 'GetKeyState' \
            'GetModuleHandleA' 'GetProcAddress'; do
  if ! grep -qxF "U $seam" <<<"$symbols"; then
    echo "seam function not left undefined: $seam"; status=1
  fi
  if grep -qxF -e "T $seam" -e "W $seam" <<<"$symbols"; then
    echo "seam function defined by the module: $seam"; status=1
  fi
done
exit $status
