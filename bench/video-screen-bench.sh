#!/usr/bin/env bash
# Measures video as the audience sees and hears it (VideoScreenAppBench): the
# output window is read back from a private X server with OpenGL after every
# swap, the sound from the monitor of a private sound server's null sink,
# which the benchmark also stops and continues (so it never touches the
# user's). Not run by CI. Needs a build (scripts/build); arguments go to the
# benchmark, e.g. --benchmark_filter='Seams/height:360'.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/VideoScreenAppBench
[ -x "$bench" ] || { echo "build first: scripts/build" >&2; exit 1; }
for tool in Xvfb pulseaudio pactl parec gst-launch-1.0; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup" >&2; exit 1; }
done

scratch=$(mktemp -d)
server_pids=()
cleanup() {
    for pid in "${server_pids[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${server_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 2560x1440x24 +extension GLX +extension RANDR -nolisten tcp \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server_pids+=($!)
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
done
[ -s "$scratch/display" ] || { echo "the X server did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export VORLANE_TEST_DISPLAY=":$(head -n1 "$scratch/display")"
unset DISPLAY

# As scripts/test runs it: one null sink at the mixer's rate, the priority a
# desktop's sound server gets.
unset PULSE_SERVER
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
    --realtime=yes --high-priority=yes --log-target=stderr \
    --load="module-null-sink sink_name=vorlane_bench rate=48000 format=float32le channels=2" \
    --load="module-native-protocol-unix" >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
server_pids+=("$pulse_pid")
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start:" >&2; cat "$scratch/pulse.log" >&2; exit 1; }
export VORLANE_PULSE_PID="$pulse_pid"

echo "load before: $(uptime)" >&2
"$bench" "$@"
echo "load after: $(uptime)" >&2
