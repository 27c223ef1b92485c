#!/bin/bash
# The demo's private printing system ends with the demo however the demo ends: on its own (the
# path a closed window takes), on Ctrl-C (SIGINT to its process group, as a terminal sends it), on
# SIGTERM, and even on SIGKILL. Checked by the process ids the system recorded. Ending on its own,
# run as the demo command runs it on a machine without a display, it prints its own lines only (no
# warning of Qt's or the library's) and leaves no folder behind.
# Usage: demo_ends_test.sh FENDREL-DEMO
set -uo pipefail
DEMO=$1
set -m # each demo in a process group of its own, signals at their defaults, as from a shell

alive() { # pid start-time: true while that very process runs (not a zombie)
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  set -- "$2" $stat
  [[ $2 != Z && $2 != X && ${21} == "$1" ]]
}

failures=0
for how in exit INT TERM KILL; do
  tmp=$(mktemp -d /tmp/fendrel-demo-ends.XXXXXX)
  if [[ $how == exit ]]; then
    (cd "$tmp" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_LOGGING_RULES -u QT_LOGGING_CONF \
      -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$DEMO") >"$tmp/demo.log" 2>&1 &
  else
    TMPDIR=$tmp QT_QPA_PLATFORM=offscreen "$DEMO" >"$tmp/demo.log" 2>&1 &
  fi
  demo=$!
  # Keep what the system records while the demo runs: its folder goes when it ends.
  started=""
  for (( i = 0; i < 1800; i++ )); do
    for d in "$tmp"/fendrel-demo-*; do
      [[ -f $d/pids ]] && cp "$d/pids" "$tmp/pids" 2>/dev/null
      [[ -f $d/env ]] && started=yes
    done
    [[ -n $started || ! -d /proc/$demo ]] && break
    sleep 0.1
  done
  if [[ $how != exit ]]; then
    sleep 1
    for d in "$tmp"/fendrel-demo-*; do [[ -f $d/pids ]] && cp "$d/pids" "$tmp/pids"; done
    if [[ $how == INT ]]; then kill -INT -- "-$demo"; else kill "-$how" "$demo"; fi
  else
    while kill -0 "$demo" 2>/dev/null; do
      for d in "$tmp"/fendrel-demo-*; do [[ -f $d/pids ]] && cp "$d/pids" "$tmp/pids" 2>/dev/null; done
      sleep 0.1
    done
  fi
  wait "$demo" 2>/dev/null
  if [[ ! -s $tmp/pids ]] || ! grep -q '^cupsd ' "$tmp/pids" || ! grep -q '^ippeveprinter ' "$tmp/pids" ||
     ! grep -q '^dbus ' "$tmp/pids"; then
    echo "FAIL $how: the demo recorded no private printing system"; cat "$tmp/demo.log"
    failures=$((failures + 1)); continue
  fi
  left=()
  for (( i = 0; i < 300; i++ )); do
    left=()
    while read -r name pid start; do
      alive "$pid" "$start" && left+=("$name:$pid")
    done <"$tmp/pids"
    (( ${#left[@]} == 0 )) && break
    sleep 0.1
  done
  if (( ${#left[@]} > 0 )); then
    echo "FAIL $how: still running after the demo ended: ${left[*]}"
    failures=$((failures + 1))
    # Leave nothing behind ourselves either.
    while read -r name pid start; do alive "$pid" "$start" && kill -KILL "$pid"; done <"$tmp/pids"
  else
    echo "ok $how: $(awk '{printf "%s %s, ", $1, $2}' "$tmp/pids")all ended"
  fi
  leftover=$(ls -d "$tmp"/fendrel-demo-*/ 2>/dev/null || true)
  if [[ $how == exit ]]; then
    # What the demo says without a display: the picture, the printer, the job and its settings.
    own='^(Rendered the print panel to fendrel-demo\.png|The panel chose .+|Printed the document to .+ as job [0-9]+|'
    own+='Print settings written by the panel:|  [^ ].* = .*)$'
    if ! grep -q '^Printed the document to fendrel_ipp as job [0-9]*$' "$tmp/demo.log" || [[ ! -s $tmp/fendrel-demo.png ]]; then
      echo "FAIL exit: the demo printed no job or rendered no picture"; cat "$tmp/demo.log"
      failures=$((failures + 1))
    elif grep -Evq "$own" "$tmp/demo.log"; then
      echo "FAIL exit: lines that are not the demo's own:"; grep -Ev "$own" "$tmp/demo.log"
      failures=$((failures + 1))
    fi
    if [[ -n $leftover ]]; then
      echo "FAIL exit: the demo left its folder: $leftover"
      failures=$((failures + 1))
    fi
  elif [[ -n $leftover ]]; then
    echo "note $how: folder left: $leftover"
  fi
  rm -rf "$tmp"
done
exit $(( failures > 0 ))
