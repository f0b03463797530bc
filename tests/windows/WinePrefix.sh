# Sourced after tests/e2e/harness.sh by scripts/test-windows and tests/windows/OnASmallScreen.sh:
# a fresh Wine prefix for the Windows tests on the X display $DISPLAY, until stop_wine_prefix.
# Nothing a previous run left in a prefix's registry or drive_c can make a test pass or fail,
# and the player's own ~/.wine is never touched.

# start_wine_prefix FOLDER [KEEPER]: empties FOLDER and makes it the prefix of this script and
# of what it starts (WINEPREFIX and the other Wine variables are exported). KEEPER, the tests'
# desktop_keeper.exe, keeps the prefix's desktop until stop_wine_prefix.
own_prefix=
desktop_pid=
keeper_pid=
start_wine_prefix() {
  own_prefix=$1
  export WINEPREFIX=$1
  # 64-bit, as most players' Windows is: it runs the 32-bit program with Wine's 32-bit half.
  export WINEARCH=win64
  export WINEDEBUG=-all
  # Wine gives the Linux files their names in the locale's encoding: only UTF-8 holds every
  # name a test gives, and every Debian has C.UTF-8 (the player's LANG may be anything or unset).
  export LC_ALL=C.UTF-8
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
  # Windows draws letters its face lacks, as Chinese ones in a folder name, with the faces
  # linked to it; Wine links none outside an East Asian locale. The message boxes' and the
  # window's faces get Debian's CJK face.
  local face
  for face in Tahoma 'Microsoft Sans Serif' 'MS Sans Serif' 'Liberation Sans' 'DejaVu Sans'; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null
  done
  # The desktop process comes and goes with the windows on it, which costs every window test
  # a second; one started here stays until the wineserver is stopped.
  wine explorer /desktop >/dev/null 2>&1 &
  desktop_pid=$!
  # Wine closes the desktop a second after the last window on it has gone, and the next
  # window takes many seconds to get a new one: the keeper's window, never shown, stays.
  if [ -n "${2:-}" ]; then
    wine "$2" >/dev/null 2>&1 &
    keeper_pid=$!
  fi
}

# Stops the prefix's wineserver, with every Wine process in it, and nothing else: not the
# wineserver of a prefix the script was only handed.
stop_wine_prefix() {
  if [ -n "$own_prefix" ]; then
    WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true
    own_prefix=
  fi
  local pid
  for pid in $desktop_pid $keeper_pid; do
    wait "$pid" 2>/dev/null || true
  done
  desktop_pid= keeper_pid=
}
