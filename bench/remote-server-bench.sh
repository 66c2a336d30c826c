#!/usr/bin/env bash
# Measures the remote server under load over loopback (wrk on GET /state of a
# 200-cue show, and pushes to 50 WebSocket tablets), with Python's HTTP server
# as the yardstick. Not run by CI. Needs a build (scripts/build) and an X
# server for the application benchmarks: the one in VORLANE_TEST_DISPLAY or
# DISPLAY, else a private Xvfb started and stopped here.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/RemoteServerAppBench
[ -x "$bench" ] || { echo "build first: scripts/build" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing: scripts/setup" >&2; exit 1; }

if [ -z "${VORLANE_TEST_DISPLAY:-}${DISPLAY:-}" ]; then
    scratch=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.05
    done
    export VORLANE_TEST_DISPLAY=":$(head -n1 "$scratch/display")"
fi
"$bench" "$@"
