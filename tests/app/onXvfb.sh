#!/usr/bin/env bash
# Runs a test program on an X server of its own: onXvfb.sh <program> [args...]
# Exits 77 ("skipped") without Xvfb. Xvfb picks a free display itself, so tests run side by side.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
mkdir -m 700 "$work/run"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
env -u QT_STYLE_OVERRIDE DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work/run" "$@"
