#!/usr/bin/env bash
# Runs one fuzz target: first replays its regression cases (every input that
# once found a fault), then fuzzes from its seed corpus for a while.
#   scripts/run-fuzz.sh TARGET REGRESSION_DIR SEED_DIR WORK_DIR [SECONDS]
# SECONDS defaults to 15 (the test run's share); give hours for a long run:
#   bash scripts/run-fuzz.sh build-fuzz/tolvin_fuzz_partitions \
#        tests/fuzz/regressions/partitions build/fuzz-seeds/partitions /tmp/corpus 3600
# Inputs that make it fail are kept as WORK_DIR/crash-* (or leak-*, timeout-*);
# copy each into REGRESSION_DIR once its fault is mended.
set -euo pipefail
target=$1 regressions=$2 seeds=$3 work=$4 seconds=${5:-15}
mkdir -p "$work"
if compgen -G "$regressions/*" >/dev/null; then
  "$target" -runs=0 "$regressions"
fi
exec "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$work/" "$work" "$seeds"
