#!/bin/sh
# Runs a test program against a keyring of its own, never the user's:
#   keychain_session.sh with-keyring|no-bus PROGRAM [ARGS...]
# with-keyring: a private session bus with gnome-keyring's secret service,
# unlocked; no-bus: no session bus at all. Either way HOME is a fresh folder.
set -eu
mode=$1
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No display: the bus library must not start a bus of its own through X.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
status=0
case $mode in
with-keyring)
  # The daemons' output goes nowhere: a daemon holding the test's output pipe
  # open would keep CTest waiting.
  dbus-run-session -- sh -c '
    printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
    exec "$@"' keyring "$@" </dev/null || status=$?
  ;;
no-bus)
  DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$@" </dev/null || status=$?
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
exit $status
