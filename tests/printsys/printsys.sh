#!/bin/bash
# A private printing system for the tests, the benchmarks and the demo.
#
#   printsys.sh start DIR [--extra-queues N]   start a private scheduler and test printer in DIR
#   printsys.sh stop DIR                       stop exactly what `start` started (safe to repeat)
#   printsys.sh status DIR                     exit 0 when the scheduler in DIR answers
#
# Everything lives in DIR: the scheduler's ServerRoot, spool, logs, cache and state, its Unix
# socket DIR/cups.sock, a private HOME and client ServerRoot (so `lpoptions -d` never touches the
# user's or the machine's files), and the driverless printer's spool. Both servers listen on
# 127.0.0.1 only, on ports picked free at run time. Nothing is advertised: the scheduler has
# browsing off and the IPP printer runs with DNS-SD registration off on a private, empty D-Bus
# (its DNS-SD client insists on reaching a bus but finds no daemon there).
#
# Queues: fendrel_mono, fendrel_color (cups-filters pxlmono/pxlcolor), fendrel_op (an
# openprinting-ppds colour laser), fendrel_stopped (pxlmono, disabled), fendrel_class (mono +
# color), fendrel_ipp (-m everywhere of the driverless printer), fendrel_fax, fendrel_account,
# fendrel_custom (hand-written PPDs in tests/fixtures/ppd), and with --extra-queues N
# fendrel_bulk_0001... All print to file:///dev/null except fendrel_ipp.
#
# DIR/env gets shell `KEY=value` lines for clients: CUPS_SERVER (the socket), CUPS_SERVERROOT and
# HOME (private client config: libcups reads $CUPS_SERVERROOT/lpoptions and client.conf, and
# $HOME/.cups/lpoptions, which `lpoptions -d` writes), FENDREL_PRINTSYS_DIR, FENDREL_CUPS_SOCKET,
# FENDREL_CUPS_PORT, FENDREL_IPP_URI, FENDREL_IPP_PORT, FENDREL_OP_PPD, FENDREL_QUEUES,
# FENDREL_EXTRA_QUEUES, FENDREL_PRINTSYS_LOG. DIR/pids lists "name pid start-time" of every
# process started, which is all `stop` ever signals.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PPD_MONO=/usr/share/ppd/cupsfilters/pxlmono.ppd
PPD_COLOR=/usr/share/ppd/cupsfilters/pxlcolor.ppd
OP_DRIVER=/usr/lib/cups/driver/openprinting-ppds
QUEUES=fendrel_mono,fendrel_color,fendrel_op,fendrel_stopped,fendrel_class,fendrel_ipp,fendrel_fax,fendrel_account,fendrel_custom
# A two-sided colour laser with finisher, trays and PIN printing; stable across package releases.
OP_PPD_NAME="openprinting-ppds:0/ppd/openprinting/Ricoh/PS/Ricoh-Aficio_Color5560_PS.ppd"
FIXTURE_PPDS="$HERE/../fixtures/ppd"
IPP_ATTRS="$HERE/fendrel_ipp.conf"
IPP_STRINGS="$HERE/fendrel_ipp.strings"
START_TIMEOUT=30

die() { echo "printsys: $*" >&2; exit 1; }

usage() {
  echo "usage: $0 start DIR [--extra-queues N] | stop DIR | status DIR" >&2
  exit 2
}

# Start time of a process in clock ticks since boot (empty when it is gone); guards against
# signalling a recycled pid.
proc_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  echo "${20}"
}

# True while the process exists and has not finished (a zombie counts as finished).
proc_alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# True when a process recorded as "pid start-time" is still that same process.
recorded_alive() {
  [[ -n $1 && -n $2 ]] && proc_alive "$1" && [[ "$(proc_start_time "$1")" == "$2" ]]
}

# True when some socket on this machine uses TCP port $1 (IPv4 or IPv6, any state).
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v h=":$hex" 'NR > 1 && substr($2, length($2) - 4) == h { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# A TCP port nobody uses right now, well away from the well-known ones.
pick_port() {
  local p tries=0
  while (( tries++ < 200 )); do
    p=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    port_in_use "$p" || { echo "$p"; return 0; }
  done
  die "no free TCP port found"
}

# True when process $1 itself listens on TCP port $2: a server that lost the race for its port
# must not pass for ready because someone else answers there.
pid_listens_on() {
  local pid=$1 hex inodes fd link
  hex=$(printf '%04X' "$2")
  inodes=$(awk -v h=":$hex" 'NR > 1 && $4 == "0A" && substr($2, length($2) - 4) == h { print $10 }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null)
  [[ -n $inodes ]] || return 1
  for fd in /proc/"$pid"/fd/*; do
    link=$(readlink "$fd" 2>/dev/null) || continue
    for inode in $inodes; do
      [[ $link == "socket:[$inode]" ]] && return 0
    done
  done
  return 1
}

# Quote a value for a shell `KEY=value` line only when it needs it.
shell_value() {
  if [[ $1 =~ ^[A-Za-z0-9_./:@%+,=-]*$ ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/\'\\\'\'}"
  fi
}

# Run a command in its own session, detached from our terminal and pipes, and record its pid.
# Usage: spawn NAME LOGFILE COMMAND...
spawn() {
  local name=$1 log=$2 pid
  shift 2
  (
    # Nothing of the caller's (a test runner's pipes, our lock) may stay open in a daemon.
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      (( fd > 2 )) && eval "exec $fd>&-" 2>/dev/null
    done
    exec setsid "$@"
  ) </dev/null >>"$log" 2>&1 &
  pid=$!
  # setsid only forks when the caller leads a process group, which a background job of a
  # non-interactive shell never does: $! is the daemon itself.
  echo "$name $pid $(proc_start_time "$pid")" >>"$DIR/pids"
  SPAWNED_PID=$pid
}

client_env() {
  export CUPS_SERVER="$SYS/cups.sock" HOME="$SYS/home" CUPS_SERVERROOT="$SYS/client"
  unset CUPS_USER CUPS_ENCRYPTION CUPS_GSSSERVICENAME LPDEST PRINTER || true
}

# Where the servers of the instance in DIR live: DIR, or the folder under /tmp start made.
find_sys() {
  SYS=$DIR
  if [[ -f $DIR/sysdir ]]; then
    local recorded
    recorded=$(<"$DIR/sysdir")
    [[ $recorded == /tmp/fendrel-printsys.* && -d $recorded ]] && SYS=$recorded
  fi
}

stop_system() {
  find_sys
  [[ -f $DIR/pids ]] || { remove_sys; rm -f "$DIR/env"; return 0; }
  local name pid start live=() i
  while read -r name pid start; do
    if recorded_alive "$pid" "$start"; then
      kill -TERM "$pid" 2>/dev/null || true
      live+=("$pid:$start")
    fi
  done <"$DIR/pids"
  # Wait for a clean shutdown (the scheduler stops its filters first), then insist.
  for (( i = 0; i < 100 && ${#live[@]} > 0; i++ )); do
    local still=()
    for entry in "${live[@]}"; do
      recorded_alive "${entry%%:*}" "${entry##*:}" && still+=("$entry")
    done
    live=("${still[@]+"${still[@]}"}")
    (( ${#live[@]} > 0 )) && sleep 0.1
  done
  for entry in "${live[@]+"${live[@]}"}"; do
    kill -KILL "${entry%%:*}" 2>/dev/null || true
  done
  for (( i = 0; i < 50 && ${#live[@]} > 0; i++ )); do
    local still=()
    for entry in "${live[@]}"; do
      recorded_alive "${entry%%:*}" "${entry##*:}" && still+=("$entry")
    done
    live=("${still[@]+"${still[@]}"}")
    (( ${#live[@]} > 0 )) && sleep 0.1
  done
  (( ${#live[@]} == 0 )) || die "processes did not end: ${live[*]}"
  rm -f "$DIR/pids" "$DIR/env" "$SYS/cups.sock"
  remove_sys
}

# Removes the folder under /tmp that a start made for its servers.
remove_sys() {
  if [[ $SYS != "$DIR" && $SYS == /tmp/fendrel-printsys.* ]]; then
    rm -rf "$SYS"
  fi
  rm -f "$DIR/sysdir"
  SYS=$DIR
}

# On a failed start (any exit before the end of start_system): show why, and leave nothing
# running.
start_failed() {
  local rc=$?
  trap - EXIT
  set +e
  echo "printsys: start failed (exit $rc)" >&2
  for f in "$SYS"/log/*; do
    [[ -s $f ]] && { echo "--- $f" >&2; tail -n 30 "$f" >&2; }
  done
  stop_system
  exit 1
}

write_dbus_conf() {
  cat >"$SYS/dbus/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$SYS/dbus/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
}

write_cupsd_conf() {
  local port=$1
  local user_lines
  if (( EUID == 0 )); then
    user_lines=$'User lp\nGroup lp\nSystemGroup root'
  else
    user_lines="SystemGroup $(id -gn)"
  fi
  cat >"$SYS/etc/cups-files.conf" <<EOF
# Private scheduler of the test printing system; every path stays inside $SYS.
ServerRoot $SYS/etc
RequestRoot $SYS/spool
TempDir $SYS/spool/tmp
CacheDir $SYS/cache
StateDir $SYS/state
ServerKeychain $SYS/etc/ssl
ErrorLog $SYS/log/error_log
AccessLog $SYS/log/access_log
PageLog $SYS/log/page_log
Printcap $SYS/state/printcap
LogFilePerm 0644
FileDevice Yes
$user_lines
EOF
  cat >"$SYS/etc/cupsd.conf" <<EOF
# Private scheduler of the test printing system: loopback and its own socket only, no browsing,
# no authentication for local clients.
LogLevel ${FENDREL_PRINTSYS_LOGLEVEL:-warn}
MaxLogSize 0
Listen $SYS/cups.sock
Listen 127.0.0.1:$port
ServerAlias *
FatalErrors config listen
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
DefaultEncryption Never
DirtyCleanInterval 0
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# Queues for benchmarks that need many printers, written straight into printers.conf before the
# scheduler starts (one lpadmin call each would take minutes). Even ones carry a PPD, odd ones
# are raw.
write_bulk_queues() {
  local n=$1 i name
  : >"$SYS/etc/printers.conf"
  for (( i = 1; i <= n; i++ )); do
    printf -v name 'fendrel_bulk_%04d' "$i"
    cat >>"$SYS/etc/printers.conf" <<EOF
<Printer $name>
Info Bulk queue $i
Location Rack $(( (i - 1) / 50 + 1 ))
DeviceURI file:///dev/null
State Idle
StateTime 0
Accepting Yes
Shared No
JobSheets none none
OpPolicy default
ErrorPolicy stop-printer
</Printer>
EOF
    if (( i % 2 == 0 )); then
      cp "$PPD_MONO" "$SYS/etc/ppd/$name.ppd"
    fi
  done
}

# The PPD of the openprinting queue: the chosen model, or the first colour PostScript model the
# driver lists when a newer package dropped it.
fetch_op_ppd() {
  local out=$1 name
  if "$OP_DRIVER" cat "$OP_PPD_NAME" >"$out" 2>/dev/null && grep -q '^\*OpenUI \*Duplex' "$out"; then
    return 0
  fi
  name=$({ "$OP_DRIVER" list 2>/dev/null || true; } | awk -F'"' '$2 ~ /\/PS\/.*Color.*_PS\.ppd$/ { print $2; exit }')
  [[ -n $name ]] || die "no colour PostScript PPD from $OP_DRIVER"
  "$OP_DRIVER" cat "$name" >"$out"
}

wait_until() {
  local what=$1 pid=$2
  shift 2
  local i
  for (( i = 0; i < START_TIMEOUT * 10; i++ )); do
    "$@" && return 0
    proc_alive "$pid" || return 1
    sleep 0.1
  done
  echo "printsys: timed out waiting for $what" >&2
  return 1
}

# lpadmin without its warning that PPDs are deprecated; the whole message when it fails.
admin() {
  local err
  if ! err=$(lpadmin "$@" 2>&1 >/dev/null); then
    echo "printsys: lpadmin $*: $err" >&2
    return 1
  fi
}

scheduler_answers() {
  lpstat -r 2>/dev/null | grep -q 'is running'
}

# Start a further driverless printer (ippeveprinter, DNS-SD off, on the private bus) on a free
# port; a lost race for the port shows as an early exit, and we try another.
# Usage: start_ipp_printer NAME ATTRS-FILE STRINGS-FILE|"" SERVICE-NAME LOCATION [IPPEVEPRINTER-ARGS...]
# Sets IPP_PRINTER_PORT. Its spool is $SYS/ipp/NAME-spool.
start_ipp_printer() {
  local name=$1 attrs=$2 strings=$3 service=$4 location=$5 try port
  shift 5
  local as_lp=()
  (( EUID == 0 )) && as_lp=(setpriv --reuid=lp --regid=lp --clear-groups --)
  local spool="$SYS/ipp/spool"
  [[ $name == ippeveprinter ]] || spool="$SYS/ipp/$name-spool"
  mkdir -p "$spool"
  (( EUID == 0 )) && chown lp:lp "$spool"
  local sopt=()
  [[ -n $strings ]] && sopt=(-S "$strings")
  IPP_PRINTER_PORT=""
  for (( try = 0; try < 5; try++ )); do
    port=$(pick_port)
    spawn "$name" "$SYS/log/$name.log" env -i PATH=/usr/sbin:/usr/bin:/bin \
      DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SYS/dbus/bus.sock" HOME="$SYS/ipp" \
      "${as_lp[@]}" ippeveprinter -r off -n localhost -p "$port" -l "$location" \
      -d "$spool" -K "$SYS/ipp/ssl" -a "$attrs" "${sopt[@]}" "$@" "$service"
    if wait_until "the IPP printer $name" "$SPAWNED_PID" pid_listens_on "$SPAWNED_PID" "$port"; then
      IPP_PRINTER_PORT=$port
      return 0
    fi
  done
  echo "printsys: the IPP printer $name did not start" >&2
  false
}

# For files in queues.d: name a queue they made (it joins FENDREL_QUEUES), and add a client
# setting to DIR/env.
add_queue() { QUEUES="$QUEUES,$1"; }
add_env() { EXTRA_ENV_LINES+=("$1=$(shell_value "$2")"); }

start_system() {
  local extra=$1
  mkdir -p "$DIR"
  DIR=$(cd "$DIR" && pwd -P)
  [[ $DIR != *[[:space:]\'\"\\]* ]] || die "DIR must not contain blanks or quotes: $DIR"

  exec 9>"$DIR/.lock"
  flock 9
  stop_system

  # The servers live in DIR itself unless the print user could not reach it (a build tree under
  # a private home, when we are root) or its socket path would be too long for a Unix socket:
  # then in a fresh folder under /tmp that `stop` removes again.
  SYS=$DIR
  chmod 0755 "$DIR"
  if (( ${#DIR} > 90 )) ||
     { (( EUID == 0 )) && ! setpriv --reuid=lp --regid=lp --clear-groups test -x "$DIR"; }; then
    SYS=$(mktemp -d /tmp/fendrel-printsys.XXXXXX)
    chmod 0755 "$SYS"
    echo "$SYS" >"$DIR/sysdir"
  fi
  trap start_failed EXIT
  local sock="$SYS/cups.sock"

  for sub in etc spool log cache state ipp home client dbus ppd; do
    rm -rf "${SYS:?}/$sub"
  done
  mkdir -p "$SYS"/{etc/ppd,etc/ssl,spool/tmp,log,cache,state,ipp/spool,ipp/ssl,home,client,dbus,ppd}

  client_env
  printf 'ServerName %s\n' "$sock" >"$SYS/client/client.conf"

  # Helpers run as the unprivileged print user when we are root.
  local as_lp=()
  if (( EUID == 0 )); then
    as_lp=(setpriv --reuid=lp --regid=lp --clear-groups --)
  fi
  cp "$IPP_ATTRS" "$SYS/ipp/printer.conf"
  cp "$IPP_STRINGS" "$SYS/ipp/en.strings"
  write_dbus_conf
  if (( EUID == 0 )); then chown -R lp:lp "$SYS/ipp" "$SYS/dbus"; fi
  spawn dbus "$SYS/log/dbus.log" env -i PATH=/usr/bin:/bin \
    "${as_lp[@]}" dbus-daemon --config-file="$SYS/dbus/bus.conf" --nofork --nopidfile
  wait_until "the private D-Bus" "$SPAWNED_PID" test -S "$SYS/dbus/bus.sock"

  # The driverless printer, on its own free port.
  start_ipp_printer ippeveprinter "$SYS/ipp/printer.conf" "$SYS/ipp/en.strings" "Fendrel IPP" "Test bench"
  local ipp_port=$IPP_PRINTER_PORT

  # The scheduler.
  write_bulk_queues "$extra"
  if (( EUID == 0 )); then
    chown -R root:lp "$SYS/etc" "$SYS/spool" "$SYS/cache" "$SYS/state"
    chmod 0755 "$SYS/etc" "$SYS/state" "$SYS/log"
    chmod 0710 "$SYS/spool"
    chmod 1770 "$SYS/spool/tmp"
    chmod 0770 "$SYS/cache"
    chmod 0700 "$SYS/etc/ssl"
    chown lp:lp "$SYS/etc/ssl"
  fi
  local cups_port=""
  for (( try = 0; try < 5; try++ )); do
    cups_port=$(pick_port)
    write_cupsd_conf "$cups_port"
    cupsd -t -c "$SYS/etc/cupsd.conf" -s "$SYS/etc/cups-files.conf" >"$SYS/log/cupsd-check.log" 2>&1 ||
      { cat "$SYS/log/cupsd-check.log" >&2; false; }
    spawn cupsd "$SYS/log/cupsd.log" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      cupsd -f -c "$SYS/etc/cupsd.conf" -s "$SYS/etc/cups-files.conf"
    if wait_until "the scheduler" "$SPAWNED_PID" scheduler_answers &&
       wait_until "the scheduler's port" "$SPAWNED_PID" pid_listens_on "$SPAWNED_PID" "$cups_port"; then
      break
    fi
    cups_port=""
  done
  [[ -n $cups_port ]] || { echo "printsys: the scheduler did not start" >&2; false; }

  # The queues every test can count on.
  fetch_op_ppd "$SYS/ppd/fendrel_op.ppd"
  admin -p fendrel_mono -E -v file:///dev/null -P "$PPD_MONO" -D "Fendrel Mono" -L "Office 1"
  admin -p fendrel_color -E -v file:///dev/null -P "$PPD_COLOR" -D "Fendrel Color" -L "Office 2"
  admin -p fendrel_op -E -v file:///dev/null -P "$SYS/ppd/fendrel_op.ppd" -D "Fendrel OpenPrinting Color Laser" -L "Office 3"
  admin -p fendrel_stopped -E -v file:///dev/null -P "$PPD_MONO" -D "Fendrel Stopped" -L "Basement"
  cupsdisable -r "Stopped for testing" fendrel_stopped
  # What no package has a PPD for: a fax, mandatory accounting with a PIN, exact custom-size limits.
  admin -p fendrel_fax -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-fax.ppd" -D "Fendrel Fax" -L "Office 1"
  admin -p fendrel_account -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-accounting.ppd" -D "Fendrel Accounting" -L "Office 2"
  admin -p fendrel_custom -E -v file:///dev/null -P "$FIXTURE_PPDS/fendrel-custom-size.ppd" -D "Fendrel Custom Sizes" -L "Print Room"
  admin -p fendrel_mono -c fendrel_class
  admin -p fendrel_color -c fendrel_class
  cupsenable fendrel_class
  cupsaccept fendrel_class
  # -m everywhere has lpadmin ask the printer for its attributes and build the queue from them.
  admin -p fendrel_ipp -E -v "ipp://127.0.0.1:$ipp_port/ipp/print" -m everywhere \
    -D "Fendrel IPP Everywhere" -L "Test bench"
  lpstat -p fendrel_ipp >/dev/null

  # Further queues and printers, one file per family of tests (queues.d/*.sh, sourced in name
  # order): each may use admin, start_ipp_printer, add_queue and add_env.
  EXTRA_ENV_LINES=()
  local part
  for part in "$HERE"/queues.d/*.sh; do
    [[ -e $part ]] || continue
    # shellcheck source=/dev/null
    source "$part"
  done

  local tmp="$DIR/env.tmp"
  {
    echo "# Environment of the private printing system in $DIR (written by printsys.sh)."
    echo "CUPS_SERVER=$(shell_value "$sock")"
    echo "CUPS_SERVERROOT=$(shell_value "$SYS/client")"
    echo "HOME=$(shell_value "$SYS/home")"
    echo "FENDREL_PRINTSYS_DIR=$(shell_value "$DIR")"
    echo "FENDREL_PRINTSYS_RUNDIR=$(shell_value "$SYS")"
    echo "FENDREL_CUPS_SOCKET=$(shell_value "$sock")"
    echo "FENDREL_CUPS_PORT=$cups_port"
    echo "FENDREL_IPP_URI=ipp://127.0.0.1:$ipp_port/ipp/print"
    echo "FENDREL_IPP_PORT=$ipp_port"
    echo "FENDREL_OP_PPD=$(shell_value "$SYS/ppd/fendrel_op.ppd")"
    echo "FENDREL_QUEUES=$QUEUES"
    echo "FENDREL_EXTRA_QUEUES=$extra"
    echo "FENDREL_PRINTSYS_LOG=$(shell_value "$SYS/log/error_log")"
    local line
    for line in "${EXTRA_ENV_LINES[@]}"; do echo "$line"; done
  } >"$tmp"
  mv "$tmp" "$DIR/env"
  trap - EXIT
}

[[ $# -ge 2 ]] || usage
CMD=$1
DIR=$2
SYS=$DIR
shift 2
EXTRA=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --extra-queues) [[ $# -ge 2 && $2 =~ ^[0-9]+$ ]] || usage; EXTRA=$2; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n $DIR && $DIR != / ]] || usage

case $CMD in
  start) start_system "$EXTRA" ;;
  stop)
    [[ -d $DIR ]] || exit 0
    DIR=$(cd "$DIR" && pwd -P)
    exec 9>"$DIR/.lock"
    flock 9
    stop_system
    ;;
  status)
    DIR=$(cd "$DIR" && pwd -P)
    [[ -f $DIR/env ]] || exit 1
    find_sys
    client_env
    scheduler_answers
    ;;
  *) usage ;;
esac
