#!/bin/bash
# run-all.sh: the whole measurement.  For each scenario it (re)starts the bench
# cupsd with the right queues, runs one unrecorded warm-up of each dialog, then
# REPS (default 5) recorded runs, alternating the toolkits (TKS, default
# "gtk qt fendrel": GTK 3, Qt 6 and the project's panel).  Raw lines go to
# results/raw$TAG.txt, each run's stderr to results/logs$TAG/, the summary table to
# results/summary$TAG.md (summarize.py).  Starts and stops Xvfb + the private bus
# itself unless they are already up.
#
# Scenarios (SCENARIOS env to pick a subset, e.g. SCENARIOS="n1 n50"):
#   n1 n50 n500    N file:///dev/null queues, CUPS_SERVER = cupsd's Unix socket
#   n50hang        50 queues + bqhang (ipp://127.0.0.1:$BENCH_HANG_PORT/ipp/print,
#                  a server that accepts and never answers); default stays bq0001
#   n50hangdef     same, but bqhang is the default printer
#   n50hangdrv     same as n50hangdef, but bqhang's PPD says "driverless", so
#                  it is a driverless (IPP Everywhere) queue to a client
#   n50tcp         50 queues, CUPS_SERVER = 127.0.0.1:$BENCH_CUPS_PORT (TCP)
#   n50slow        50 queues, CUPS_SERVER = delay-proxy.py in front of cupsd's
#                  TCP port, +SLOW_MS (default 5) ms each way: a scheduler
#                  about 2 x SLOW_MS round trip away
#   n500slow       the same with 500 queues
#   hungcupsd      CUPS_SERVER = 127.0.0.1:$BENCH_HANG_PORT, i.e. the scheduler
#                  itself accepts and never answers (HUNG_REPS runs, default 3)
#   n500rem        500 queues, and the user remembers one nearby printer (the
#                  panel's account printer list, as after one job to a
#                  driverless printer) whose address no longer answers
#   n500slowrem    the same with the scheduler SLOW_MS away
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$HERE"
REPS=${REPS:-5}
HUNG_REPS=${HUNG_REPS:-3}
SCENARIOS=${SCENARIOS:-"n1 n50 n500 n50hang n50hangdef n50hangdrv n50tcp hungcupsd"}
TKS=${TKS:-"gtk qt fendrel"}
FENDREL_SRC=${FENDREL_SRC:-$(cd "$HERE/../.." && pwd)}
HPORT=${BENCH_HANG_PORT:-8672}
TAG=${TAG:-}            # e.g. TAG=-pass3 writes results/raw-pass3.txt, summary-pass3.md
mkdir -p "results/logs$TAG"
RAW=results/raw$TAG.txt
: > "$RAW"

started_x=0
if [ ! -f .run/x.env ]; then ./x-up.sh; started_x=1; fi
cleanup() {
  ./cups-down.sh >/dev/null 2>&1 || true
  [ "$started_x" = 1 ] && ./x-down.sh || true
}
trap cleanup EXIT

{
  echo "date: $(date -u +%FT%TZ)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-) x $(nproc)"
  echo "mem: $(free -g | awk '/Mem:/{print $2}') GiB"
  echo "kernel: $(uname -r)"
  dpkg-query -W -f='${Package} ${Version}\n' cups-daemon libcups2 libgtk-3-0 \
    libqt6printsupport6 libqt6widgets6 qt6-qpa-plugins xvfb cups-filters 2>/dev/null
  echo "fendrel: $(git -C "$FENDREL_SRC" log -1 --format='%H %cI' 2>/dev/null || echo unknown) ($FENDREL_SRC)"
  echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
} > "results/env$TAG.txt"

run_scenario() {  # run_scenario NAME N EXPECTED REPS [cups-up extra arg] [CUPS_SERVER override]
  local name=$1 n=$2 expected=$3 reps=$4 extra=${5:-} server=${6:-}
  ./cups-down.sh >/dev/null
  ./cups-up.sh "$n" $extra | tee -a "results/env$TAG.txt"
  for rep in $(seq 0 "$reps"); do
    for tk in $TKS; do
      line=$(BENCH_CUPS_SERVER=$server ./run-one.sh "$tk" "$expected" "results/logs$TAG/$name-$tk-$rep.err")
      echo "scen=$name n=$n rep=$rep $line" >> "$RAW"
      echo "scen=$name rep=$rep $(echo "$line" | grep -o 'tk=[a-z]*') $(echo "$line" | grep -oE ' (shown|list|max_gap|total_ms)=[^ ]*' | tr -d '\n')"
    done
  done
  . .run/cups.env
  if [ -f "$BENCH_CUPS_DIR/log/hang-ipp.log" ]; then
    cp "$BENCH_CUPS_DIR/log/hang-ipp.log" "results/logs$TAG/$name-hang-ipp.log"
  fi
  if [ -f "$BENCH_CUPS_DIR/log/delay-proxy.log" ]; then
    cp "$BENCH_CUPS_DIR/log/delay-proxy.log" "results/logs$TAG/$name-delay-proxy.log"
  fi
  cp "$BENCH_CUPS_DIR/log/error_log" "results/logs$TAG/$name-cupsd-error_log" 2>/dev/null || true
  echo "scenario $name done at $(date -u +%T), load $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "results/env$TAG.txt"
  ./cups-down.sh >/dev/null
}

REMEMBERED=fendrel/nimbolt-printers.json
remember_printer() {  # one remembered nearby printer at a closed loopback port
  . .run/x.env
  mkdir -p "$(dirname "$BENCH_HOME/.config/$REMEMBERED")"
  printf '%s\n' '{"printers": [{"displayName": "Office", "lastUsedDate": "2026-12-28T01:00:00.000Z", "printerURLs": ["ipp://127.0.0.1:8673/ipp/print"], "uuid": "4853249f-c185-31f4-642d-077165169784"}]}' \
    > "$BENCH_HOME/.config/$REMEMBERED"
}
forget_printer() { . .run/x.env; rm -f "$BENCH_HOME/.config/$REMEMBERED"; }

for s in $SCENARIOS; do
  case "$s" in
    n1)         run_scenario n1 1 1 "$REPS" ;;
    n50)        run_scenario n50 50 50 "$REPS" ;;
    n500)       run_scenario n500 500 500 "$REPS" ;;
    n50hang)    run_scenario n50hang 50 51 "$REPS" --hang ;;
    n50hangdef) run_scenario n50hangdef 50 51 "$REPS" --hang-default ;;
    n50hangdrv) run_scenario n50hangdrv 50 51 "$REPS" --hang-default-driverless ;;
    n50tcp)     BENCH_TRANSPORT=tcp run_scenario n50tcp 50 50 "$REPS" ;;
    n50slow)    BENCH_DELAY_MS=${SLOW_MS:-5} run_scenario n50slow 50 50 "$REPS" ;;
    n500slow)   BENCH_DELAY_MS=${SLOW_MS:-5} run_scenario n500slow 500 500 "$REPS" ;;
    n500rem)    remember_printer; run_scenario n500rem 500 500 "$REPS"; forget_printer ;;
    n500slowrem) remember_printer; BENCH_DELAY_MS=${SLOW_MS:-5} run_scenario n500slowrem 500 500 "$REPS"; forget_printer ;;
    # no enumeration calls at the end: each would wait for the silent scheduler again
    hungcupsd)  BENCH_SECOND=0 BENCH_ENUM=0 BENCH_TIMEOUT_MS=${HUNG_TIMEOUT_MS:-20000} BENCH_KILL_S=${HUNG_KILL_S:-60} \
                  run_scenario hungcupsd 1 1 "$HUNG_REPS" --hang "127.0.0.1:$HPORT" ;;
    *) echo "unknown scenario $s" >&2; exit 2 ;;
  esac
done
python3 summarize.py "$RAW" > "results/summary$TAG.md"
cat "results/summary$TAG.md"
