#!/usr/bin/env bash
# The layers depend only downward: no window-system, GL or printing header outside
# platform/, and no runtime layer includes one above it.
set -uo pipefail
cd "$(dirname "$0")/../.."
failures=0

# Lines of `#include` in FOLDERS that match PATTERN; each one is a failure.
forbid() {
  local what="$1" pattern="$2"; shift 2
  local found
  found=$(grep -rnE "^\s*#\s*include\s*[<\"]($pattern)" "$@" 2>/dev/null || true)
  if [ -n "$found" ]; then
    echo "FAIL: $what"; echo "$found"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

host='X11/|GL/|cups/|windows\.h|emscripten|Windows\.h|wingdi\.h|winspool\.h'
forbid "no host header outside platform/" "$host" runtime drill
forbid "core includes no other runtime layer" 'runtime/(errors|screen|graphics|display|printer|process)/' runtime/core
forbid "errors includes only core" 'runtime/(screen|graphics|display|printer|process)/' runtime/errors
forbid "screen includes neither display, printer, graphics nor process" 'runtime/(graphics|display|printer|process)/' runtime/screen
forbid "graphics stays below display, printer and process" 'runtime/(display|printer|process)/' runtime/graphics
forbid "display stays below printer and process" 'runtime/(printer|process)/' runtime/display
forbid "printer stays below display and process" 'runtime/(display|process)/' runtime/printer
forbid "platform includes no runtime layer" 'runtime/|drill/' platform

[ "$failures" -eq 0 ]
