#!/bin/bash
# Runs a Windows program under wine: wine-run.sh ARCH PREFIX PROGRAM [ARGUMENTS...], where ARCH
# is win64 or win32 and PREFIX the wine prefix to use, made here on first use. The test runs
# start and stop a persistent wineserver with --start-server and --stop-server in place of the
# program: without one, every program start costs half a second or more.
#
# On a loaded machine wine now and then fails to start the program at all ("ShellExecuteEx
# failed: Internal error.", which wine's start writes on standard output), which says nothing
# about the program: the start is tried again, up to three times, with a line on standard
# error each time. So that a failed start leaves nothing in what the program writes, both of
# its outputs are held until it ends (each still a pipe, as a caller's would be), and then
# passed on.
set -eu
arch=$1
prefix=$(realpath -m "$2")  # wine takes no relative prefix
shift 2
export WINEARCH="$arch" WINEPREFIX="$prefix" WINEDEBUG=-all
# No dialogs offering to install Mono or Gecko, which console programs do not need.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$prefix/.talvek-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  # Programs started side by side (test discovery while building) make the prefix once.
  flock "$prefix.lock" sh -c '
    [ -f "$WINEPREFIX/.talvek-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    wineboot -i && wineserver -w && touch "$WINEPREFIX/.talvek-ready"
  ' >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
fi

case "${1-}" in
  --start-server)
    wineserver -k 2>/dev/null || true
    wineserver -w
    # The server and the services that the first program starts live on, detached from this
    # script's output: a process that kept the caller's pipe open would keep ctest waiting.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot </dev/null >/dev/null 2>&1
    ;;
  --stop-server)
    wineserver -k 2>/dev/null || true
    wineserver -w
    ;;
  *)
    held=$(mktemp -d)
    trap 'rm -rf "$held"' EXIT
    for attempt in 1 2 3; do
      { wine "$@" 2>&1 1>&3 3>&- | cat >"$held/err"; echo "${PIPESTATUS[0]}" >"$held/status"; } \
        3>&1 | cat >"$held/out"
      status=$(cat "$held/status")
      if [ "$status" -eq 0 ] || ! grep -qs 'ShellExecuteEx failed' "$held/out" "$held/err" ||
        [ "$attempt" -eq 3 ]; then
        cat "$held/out"
        cat "$held/err" >&2
        exit "$status"
      fi
      echo "wine-run.sh: wine did not start $1 (attempt $attempt of 3); starting it again" >&2
      sleep 1
    done
    ;;
esac
