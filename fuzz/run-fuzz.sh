#!/usr/bin/env bash
# One bounded fuzz run: run-fuzz.sh <fuzzer> <corpus folder> <seconds> <seed files or folders...>
# Seed files are copied into a folder of their own, since libFuzzer reads corpora as folders.
set -euo pipefail
fuzzer="$1" corpus="$2" seconds="$3"
shift 3
mkdir -p "$corpus" "$corpus.seeds" "$corpus.findings"
for s in "$@"; do
  if [ -d "$s" ]; then cp -r "$s"/. "$corpus.seeds/"; else cp "$s" "$corpus.seeds/"; fi
done
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=262144 \
  -print_final_stats=1 -artifact_prefix="$corpus.findings/" "$corpus" "$corpus.seeds"
