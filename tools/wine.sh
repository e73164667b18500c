#!/usr/bin/env bash
# Runs a Windows console program under Wine, headless, in a prefix of its own:
#   bash tools/wine.sh PREFIX program.exe [arguments...]
# The build's tests run through it (the preset windows makes it CMake's emulator). The prefix is made
# on first use. One Wine server per prefix stays up 60 s after its last program, so a further start takes
# a fraction of a second instead of seconds; it and Wine's own background programs are started here,
# under a lock (the build discovers the tests of several programs side by side) and with no output of
# the caller's: a background program holding a caller's pipe would keep the caller waiting for its end.
# The program's exit code is this script's exit code.
set -euo pipefail
prefiks=$1
shift
mkdir -p "$prefiks"
export WINEPREFIX
WINEPREFIX=$(cd "$prefiks" && pwd)
export WINEDEBUG=-all
# No Mono or Gecko: console programs need neither, and installing them would ask in a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine takes the Windows user locale from the Unix locale variables; unless the caller chooses one, it
# is the same en-US wherever the tests run. Programs under different locales should not run side by
# side in one prefix: each start under another locale rewrites the user's settings in its registry.
export LC_ALL=${LC_ALL:-C.UTF-8}

(
  flock 9
  # wineserver -p starts a lingering server and ends at once; it fails when one is already up. What
  # stays in the background must not inherit the lock, or the lock would last as long as the server.
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    if [[ -f $WINEPREFIX/.gotowy ]]; then
      wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    else
      wine wineboot -i </dev/null >/dev/null 2>&1 9>&-
      touch "$WINEPREFIX/.gotowy"
    fi
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
