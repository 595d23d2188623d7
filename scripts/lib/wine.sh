# Sourced by the scripts: a private Wine prefix in the win32 build tree, one persistent wineserver and one Xvfb.
# wine_start sets WINEPREFIX and DISPLAY; wine_stop ends exactly what wine_start started.

wine_start() {
  local root=$1 headless=${2:-1}
  export WINEPREFIX="$root/build/win32/wineprefix"
  export WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  # No Mono or Gecko installers: the control needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset WINESERVER_PID

  if [ "$headless" = 1 ] || [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself (atomically, by its lock file), so parallel runs never share one.
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    local i n=
    for i in $(seq 1 100); do
      n=$(tr -dc 0-9 <"$fdfile")
      [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    rm -f "$fdfile"
    export DISPLAY=":$n"
  fi

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    # Without a window manager, closing a managed top-level window waits about two seconds.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    wineserver -w
  fi

  wineserver -p
  # Wine's helper services inherit open descriptors; keep them away from our pipes.
  wineboot -u </dev/null >/dev/null 2>&1
  # A crashing test must end, not wait in the crash debugger (wineboot -u puts it back each time).
  wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
    </dev/null >/dev/null 2>&1
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    unset XVFB_PID
  fi
}
