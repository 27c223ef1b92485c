#!/usr/bin/env bash
# run-in-netns.sh CMD [ARGS...]
#
# Runs CMD inside a network namespace of its own, with a private D-Bus system bus and a private
# avahi-daemon, so DNS-SD tests can advertise and browse printers without a single packet reaching
# the machine's real interfaces. The namespace has loopback plus one multicast-capable interface
# (a dummy, or a veth pair whose both ends stay inside when the kernel has no dummy driver) at
# 10.254.0.1/24 with the multicast route on it. Everything it starts is stopped by process id; the
# namespace also has its own process-id space, so nothing can outlive the run.
#
# Exits with CMD's status. Prints "SKIP: ..." and exits 0 when the namespace cannot be made
# (no privilege, no unshare, no avahi-daemon). As root it uses plain namespaces; as another user
# a user namespace with the caller mapped to root.
#
# CMD sees:
#   DBUS_SYSTEM_BUS_ADDRESS   the private bus (avahi-daemon is on it, state running)
#   FENDREL_NETNS=1           it runs inside the namespace
#   FENDREL_NETNS_IFACE       the interface name besides lo
#   FENDREL_NETNS_ADDR        that interface's IPv4 address
#   FENDREL_NETNS_TMP         a scratch folder removed afterwards
#   FENDREL_NETNS_AVAHI_PID   the avahi-daemon's process id, and FENDREL_NETNS_AVAHI_CONF its
#                             configuration (for tests that stop and restart the daemon)
# FENDREL_NETNS_KEEP_LOGS=1 copies the daemons' logs to stderr at the end.

set -u
# ip, avahi-daemon and ippeveprinter live in sbin, which a normal user's PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"

if [ "${FENDREL_NETNS_INNER:-}" != 1 ]; then
    if [ $# -lt 1 ]; then
        echo "usage: $0 CMD [ARGS...]" >&2
        exit 2
    fi
    for tool in unshare ip dbus-daemon dbus-send avahi-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed; cannot run $1 in a network namespace"
            exit 0
        fi
    done
    if [ "$(id -u)" = 0 ]; then
        flags=(--net --mount --uts --pid --fork --kill-child --mount-proc)
    else
        flags=(--user --map-root-user --net --mount --uts --pid --fork --kill-child --mount-proc)
    fi
    # A trial run tells "no privilege" apart from a failing command.
    if ! unshare "${flags[@]}" sh -c 'ip link set lo up' >/dev/null 2>&1; then
        echo "SKIP: cannot create a network namespace here (unshare ${flags[*]} refused); $1 not run"
        exit 0
    fi
    self=$(readlink -f "$0")
    userns=0
    [ "$(id -u)" = 0 ] || userns=1
    FENDREL_NETNS_INNER=1 FENDREL_NETNS_USERNS=$userns exec unshare "${flags[@]}" --propagation private -- bash "$self" "$@"
fi

# ---- inside the namespaces from here on (process 1 of a fresh process-id space) ----

tmp=$(mktemp -d /tmp/fendrel-netns.XXXXXX) || exit 1
dbus_pid=""
avahi_pid=""
cmd_pid=""

log() { echo "run-in-netns: $*" >&2; }

# Stops what this script started (by process id), then removes the scratch folder.
cleanup() {
    local rc=$?
    trap - EXIT
    [ -n "$cmd_pid" ] && kill -TERM "$cmd_pid" 2>/dev/null
    for pid in $avahi_pid $dbus_pid; do
        kill -TERM "$pid" 2>/dev/null
    done
    for pid in $avahi_pid $dbus_pid; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ "${FENDREL_NETNS_KEEP_LOGS:-}" = 1 ]; then
        for f in "$tmp"/*.log; do
            [ -f "$f" ] && { echo "---- $f" >&2; cat "$f" >&2; }
        done
    fi
    umount /etc/passwd /etc/group 2>/dev/null
    umount -l /run 2>/dev/null
    umount -l "$tmp/hostrun" 2>/dev/null
    rm -rf "$tmp"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Fails the run (not a skip: the namespace exists, so a failure here is a real fault).
die() {
    log "$*"
    for f in "$tmp"/*.log; do
        [ -f "$f" ] && { echo "---- $f" >&2; cat "$f" >&2; }
    done
    exit 1
}

# ---- network: lo and one multicast interface, nothing else ----
ip link set lo up || die "cannot bring up lo"
ip link set lo multicast on 2>/dev/null
iface=dummy0
if ip link add "$iface" type dummy 2>/dev/null; then
    ip link set "$iface" multicast on up || die "cannot bring up $iface"
else
    # No dummy driver: a veth pair, both ends in this namespace, carrier up.
    iface=fendrel0
    ip link add "$iface" type veth peer name fendrel1 || die "neither a dummy nor a veth interface can be made"
    ip link set fendrel1 up || die "cannot bring up fendrel1"
    ip link set "$iface" multicast on up || die "cannot bring up $iface"
fi
addr=10.254.0.1
ip addr add "$addr/24" dev "$iface" || die "cannot address $iface"
ip route add 224.0.0.0/4 dev "$iface" || die "cannot add the multicast route"
hostname fendrel-netns 2>/dev/null

# ---- a private /run: the host's entries bound back in, except dbus and avahi-daemon ----
mkdir -p "$tmp/hostrun"
mount --rbind /run "$tmp/hostrun" || die "cannot bind /run"
mount -t tmpfs -o mode=755 fendrel-run /run || die "cannot mount a private /run"
shopt -s nullglob dotglob
for entry in "$tmp"/hostrun/*; do
    name=${entry##*/}
    case $name in dbus|avahi-daemon) continue ;; esac
    # mount(8) may already have made its own bookkeeping entry (mount/utab) in the new /run.
    [ -e "/run/$name" ] || [ -L "/run/$name" ] && continue
    if [ -L "$entry" ]; then
        cp -P "$entry" "/run/$name"
    elif [ -d "$entry" ]; then
        mkdir "/run/$name" && mount --rbind "$entry" "/run/$name"
    else
        : >"/run/$name" && mount --bind "$entry" "/run/$name"
    fi
done
shopt -u nullglob dotglob
mkdir -p /run/dbus /run/avahi-daemon
# No static services of the host's avahi configuration.
if [ -d /etc/avahi/services ]; then
    mkdir -p "$tmp/avahi-services"
    mount --bind "$tmp/avahi-services" /etc/avahi/services
fi

# In a user namespace only our own id is mapped, but avahi-daemon insists that its runtime folder
# belongs to its "avahi" account: inside this mount namespace that account is root.
if [ "${FENDREL_NETNS_USERNS:-0}" = 1 ]; then
    sed -E 's/^avahi:([^:]*):[0-9]+:[0-9]+:/avahi:\1:0:0:/' /etc/passwd >"$tmp/passwd"
    grep -q '^avahi:' "$tmp/passwd" || echo 'avahi:x:0:0:avahi:/run/avahi-daemon:/usr/sbin/nologin' >>"$tmp/passwd"
    sed -E 's/^avahi:([^:]*):[0-9]+:/avahi:\1:0:/' /etc/group >"$tmp/group"
    grep -q '^avahi:' "$tmp/group" || echo 'avahi:x:0:' >>"$tmp/group"
    mount --bind "$tmp/passwd" /etc/passwd || die "cannot map the avahi account"
    mount --bind "$tmp/group" /etc/group || die "cannot map the avahi group"
fi

# ---- private system bus ----
bus_socket=/run/dbus/system_bus_socket
cat >"$tmp/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$tmp/dbus.conf" --nofork --nopidfile >"$tmp/dbus.log" 2>&1 &
dbus_pid=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus_socket"
for _ in $(seq 100); do
    [ -S "$bus_socket" ] && break
    kill -0 "$dbus_pid" 2>/dev/null || die "dbus-daemon exited"
    sleep 0.05
done
[ -S "$bus_socket" ] || die "the private system bus did not come up"

# ---- private avahi-daemon on lo and the namespace's interface only ----
cat >"$tmp/avahi.conf" <<EOF
[server]
host-name=fendrel-netns
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo,$iface
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000

[wide-area]
enable-wide-area=no

[publish]
disable-publishing=no
disable-user-service-publishing=no
publish-addresses=yes
publish-hinfo=no
publish-workstation=no
publish-domain=yes

[reflector]
enable-reflector=no

[rlimits]
EOF
avahi-daemon -f "$tmp/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title \
    >"$tmp/avahi.log" 2>&1 &
avahi_pid=$!
# Up means: on the bus and its server state is "running" (2).
up=0
for _ in $(seq 200); do
    kill -0 "$avahi_pid" 2>/dev/null || die "avahi-daemon exited"
    state=$(dbus-send --system --print-reply=literal --reply-timeout=500 --dest=org.freedesktop.Avahi / \
        org.freedesktop.Avahi.Server.GetState 2>/dev/null)
    case $state in *"int32 2"*) up=1; break ;; esac
    sleep 0.05
done
[ "$up" = 1 ] || die "avahi-daemon did not reach the running state"

export FENDREL_NETNS=1 FENDREL_NETNS_IFACE="$iface" FENDREL_NETNS_ADDR="$addr" FENDREL_NETNS_TMP="$tmp"
export FENDREL_NETNS_AVAHI_PID="$avahi_pid" FENDREL_NETNS_AVAHI_CONF="$tmp/avahi.conf"
unset DBUS_SESSION_BUS_ADDRESS

# In the background so that a signal to this script is acted on at once; whatever CMD leaves
# behind dies with the namespace's process 1 (this script).
"$@" &
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=""
exit "$status"
