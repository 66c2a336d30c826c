#!/usr/bin/env bash
# A private network namespace with its own system bus and Avahi daemon, for
# the announcement tests: nothing it sends can leave the machine, and the
# machine's own bus and daemon are never touched. Every daemon is stopped by
# its pid.
#
#   avahi-namespace.sh bus NAME DIR    make the namespace NAME with only its
#                                      loopback up; start a bus on DIR/bus
#   avahi-namespace.sh avahi NAME DIR  start the Avahi daemon in it; returns
#                                      once the daemon is on the bus
#   avahi-namespace.sh stop NAME DIR   stop both daemons, remove the namespace
set -euo pipefail
command=$1 name=$2 dir=$3

wait_for() { # tries, then the command that must succeed
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

case "$command" in
bus)
    ip netns add "$name"
    ip netns exec "$name" ip link set lo up
    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    ip netns exec "$name" dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile \
        >"$dir/bus.log" 2>&1 &
    echo $! >"$dir/bus.pid"
    wait_for 50 test -S "$dir/bus"
    ;;
avahi)
    cat >"$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
CONF
    # Its pid file and socket go to a private /run.
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" ip netns exec "$name" \
        unshare --mount --propagation private sh -c \
        "mount -t tmpfs tmpfs /run && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f '$dir/avahi.conf'" \
        >"$dir/avahi.log" 2>&1 &
    echo $! >"$dir/avahi.pid"
    wait_for 100 env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" dbus-send --system --print-reply \
        --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState
    ;;
stop)
    for daemon in avahi bus; do
        if [ -f "$dir/$daemon.pid" ]; then
            pid=$(cat "$dir/$daemon.pid")
            kill "$pid" 2>/dev/null || true
            wait_for 50 sh -c "! kill -0 $pid" || kill -9 "$pid" 2>/dev/null || true
        fi
    done
    ip netns delete "$name" 2>/dev/null || true
    ;;
esac
