#!/usr/bin/env bash
# A headless build links no window-system, GL or printing library: checked on the program
# and every test program of the build folder given.
set -uo pipefail
build="$1"
failures=0
for binary in "$build/micrometro" "$build"/tests/test_*; do
  [ -x "$binary" ] || continue
  linked=$(ldd "$binary" | grep -E 'lib(X11|Xext|xcb|GL|GLU|GLEW|glut|cups)\.so' || true)
  if [ -n "$linked" ]; then
    echo "FAIL: $(basename "$binary") links: $linked"; failures=$((failures + 1))
  else
    echo "ok: $(basename "$binary")"
  fi
done
[ "$failures" -eq 0 ]
