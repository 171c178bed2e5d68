#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an Xvfb server of its own, with a private runtime directory:
#   bash scripts/with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]
#
# The server picks a free display number itself (-displayfd) and reports it
# only once it listens on every socket of that display, so there is no window
# between finding a number free and taking it, as with xvfb-run -a. Only
# clients holding our cookie may connect; the client also gets a wildcard entry,
# which does not depend on the host name (python-xlib reads only the local one).
#
# -noreset: by default an X server resets when its last client disconnects,
# and a client that connects during the reset is refused ("could not connect
# to display"). A harness that polls with short-lived clients (xdotool) while
# the program under test starts hits that now and then on a busy machine.
set -euo pipefail
screen=$1
shift
dir=$(mktemp -d) # 0700
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  # The document portal, which a program's session bus may start (Qt 6.8 asks
  # the desktop portal for its settings), mounts a FUSE file system in the
  # runtime directory and may still hold it as the bus ends.
  local mount
  while read -r _ mount _; do
    case "$mount" in
      "$dir"/*) fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true ;;
    esac
  done </proc/mounts
  rm -rf "$dir"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$dir/runtime" # private, as Qt wants
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XAUTHORITY="$dir/Xauthority"
cookie=$(mcookie)
touch "$dir/server-auth" "$XAUTHORITY"
# The server accepts every cookie in its file, whatever display it names.
xauth -q -f "$dir/server-auth" add :0 . "$cookie"

exec {display_fd}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset \
  -auth "$dir/server-auth" 2>"$dir/xvfb.log")
xvfb=$!
if ! read -r -t 60 -u "$display_fd" number; then
  echo "FAIL: Xvfb did not start; its log:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
xauth -q add ":$number" . "$cookie"
wild=$(xauth -q nlist ":$number" | sed 's/^..../ffff/')
xauth -q nmerge - <<<"$wild"

status=0
DISPLAY=":$number" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$dir/xvfb.log" ]; then
  echo "Xvfb's log for display :$number:" >&2
  cat "$dir/xvfb.log" >&2
fi
exit "$status"
