# Sourced after tests/e2e/harness.sh by scripts/test-windows and tests/windows/OnASmallScreen.sh:
# a fresh Wine prefix for the Windows tests on the X display $DISPLAY, until stop_wine_prefix.
# Nothing a previous run left in a prefix's registry or drive_c can make a test pass or fail,
# and the player's own ~/.wine is never touched.

# start_wine_prefix FOLDER: empties FOLDER and makes it the prefix of this script and of what
# it starts (WINEPREFIX and the other Wine variables are exported).
own_prefix=
desktop_pid=
start_wine_prefix() {
  own_prefix=$1
  export WINEPREFIX=$1
  # 64-bit, as most players' Windows is: it runs the 32-bit program with Wine's 32-bit half.
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko installers: the program needs neither, and they would ask on screen.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # A persistent wineserver makes each of the many short test processes start in
  # milliseconds; setting up the prefix takes seconds, once.
  wineserver --persistent
  wineboot --init >/dev/null 2>&1
  # With no window manager on the display, Wine would wait two seconds for one at every window
  # shown or hidden; unmanaged windows it places and focuses itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
  # A test that crashes must fail, not wait for someone at Wine's debugger.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' \
    /f >/dev/null
  # The desktop process comes and goes with the windows on it, which costs every window test
  # a second; one started here stays until the wineserver is stopped.
  wine explorer /desktop >/dev/null 2>&1 &
  desktop_pid=$!
}

# Stops the prefix's wineserver, with every Wine process in it, and nothing else: not the
# wineserver of a prefix the script was only handed.
stop_wine_prefix() {
  if [ -n "$own_prefix" ]; then
    WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true
    own_prefix=
  fi
  if [ -n "$desktop_pid" ]; then
    wait "$desktop_pid" 2>/dev/null || true
    desktop_pid=
  fi
}
